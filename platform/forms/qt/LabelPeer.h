// A TLabel or TStaticText as a QLabel: plain text, top aligned, on its own background.
#pragma once

#include "platform/forms/Control.h"
#include "platform/forms/qt/WidgetPeer.h"

#include <QLabel>

class LabelPeer : public WidgetPeer {
public:
    LabelPeer(TControl& control, QWidget* parent);

    void SetText(const std::string& cp950) override;
    void SetAlignment(TAlignment alignment) override;

private:
    QLabel* Label() const { return static_cast<QLabel*>(Widget()); }
};
