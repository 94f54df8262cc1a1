object Faulty: TFaultyForm
  Caption = 'faulty'
  object Panel1: TPanel
    Left = 4
    Colour = 5
  end
end
