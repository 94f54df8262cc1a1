object Kinds: TValueKinds
  Zero = 0
  Negative = -11
  Plus = +7
  Largest = 9223372036854775807
  Smallest = -9223372036854775807
  Hex = $FFFFFFFF
  Tenth = 0.1
  NegativeZero = -0.0
  Tiny = 1e-300
  Huge = 1.7976931348623157E308
  Quoted = 'it''s ?? "a" \ \0 test'
  Codes = #27491#25976#0'x'#$41#9
  Chinese = '起始數：'
  Continued = 'first ' +
    'second'
  Empty = ''
  Word = alClient
  Flag = True
  NoSet = []
  Styles = [fsBold, fsItalic]
  Bytes = {00FF7f
    0A}
  NoBytes = {}
  NoList = ()
  Strings = (
    'one'
    'two')
  Nested = ((1 2) ([a] {} 'x') -3.5)
  Font.Name = '標楷體'
  object Outer: TPanel
    Left = 1
    object Inner: TPanel
      object Innermost: TLabel
        Caption = 'deep'
      end
    end
    object TTimer
    end
  end
  object Bare: TLabel
  end
end
