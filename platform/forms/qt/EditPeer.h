// A TEdit as a QLineEdit that takes only what code page 950 holds, within MaxLength bytes.
#pragma once

#include "platform/forms/Edit.h"
#include "platform/forms/qt/WidgetPeer.h"

#include <QLineEdit>

class EditPeer : public WidgetPeer {
public:
    EditPeer(TEdit& edit, QWidget* parent);

    void SetText(const std::string& cp950) override;
    void SetAlignment(TAlignment alignment) override;
    void SetMaxLength(int bytes) override;

private:
    QLineEdit* Edit() const { return static_cast<QLineEdit*>(Widget()); }
};
