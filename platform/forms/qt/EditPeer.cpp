// Every change the user makes, typed, pasted or composed, passes the validator: text that code
// page 950 cannot hold, or longer than MaxLength bytes of it, is refused whole, never replaced.
#include "platform/forms/qt/EditPeer.h"

#include "platform/forms/qt/Text.h"

#include <QKeyEvent>
#include <QValidator>

namespace {

class Cp950Validator : public QValidator {
public:
    Cp950Validator(TEdit& edit, QObject* parent) : QValidator(parent), edit_(edit) {}

    State validate(QString& input, int&) const override {
        std::optional<std::string> cp950 = FromQt(input);
        return cp950 && edit_.Fits(*cp950) ? Acceptable : Invalid;
    }

private:
    TEdit& edit_;
};

class EditWidget : public QLineEdit {
public:
    EditWidget(TEdit& edit, QWidget* parent) : QLineEdit(parent), edit_(edit) {
        setValidator(new Cp950Validator(edit, this));
        connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (std::optional<std::string> cp950 = FromQt(text))
                edit_.TextChanged(*cp950);
        });
    }

protected:
    // One-byte characters go through OnKeyPress first, as the classic box does it; the handler
    // may swallow (0) or replace the character.
    void keyPressEvent(QKeyEvent* event) override {
        char original = 0;
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            original = 13;
        } else if (event->text().size() == 1) {
            std::optional<std::string> cp950 = FromQt(event->text());
            if (cp950 && cp950->size() == 1)
                original = (*cp950)[0];
        }
        if (original == 0) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        char key = original;
        edit_.KeyPress(key);
        if (key == 0) {
            event->accept();
            return;
        }
        if (key != original && static_cast<unsigned char>(key) >= 0x20) {
            insert(ToQt(std::string(1, key)));
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    TEdit& edit_;
};

} // namespace

EditPeer::EditPeer(TEdit& edit, QWidget* parent) : WidgetPeer(new EditWidget(edit, parent)) {
    backgroundRole_ = QPalette::Base;
    textRole_ = QPalette::Text;
    Edit()->setTextMargins(0, 0, 0, 0);
}

void EditPeer::SetText(const std::string& cp950) {
    // Where Windows' SetWindowText leaves an edit control's caret, at the start; Qt's own place
    // is the end.
    Edit()->setText(ToQt(cp950));
    Edit()->setCursorPosition(0);
}

void EditPeer::SetAlignment(TAlignment alignment) {
    Edit()->setAlignment(alignment == TAlignment::taCenter         ? Qt::AlignHCenter
                         : alignment == TAlignment::taRightJustify ? Qt::AlignRight
                                                                   : Qt::AlignLeft);
}

void EditPeer::SetMaxLength(int bytes) {
    // Every character is at least one byte: Qt's own limit cuts pastes short before the
    // validator counts the bytes.
    Edit()->setMaxLength(bytes > 0 ? bytes : 32767);
}
