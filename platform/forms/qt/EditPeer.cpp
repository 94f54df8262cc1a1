// Every change the user makes, typed, pasted, dropped or composed, passes the validator, as the
// Win32 edit control takes it: text that code page 950 cannot hold is refused whole, never
// replaced; of what is put in, only the first line is kept, and only as many characters as fit
// in MaxLength bytes.
#include "platform/forms/qt/EditPeer.h"

#include "platform/forms/qt/Text.h"

#include <QKeyEvent>
#include <QValidator>

#include <algorithm>

namespace {

class Cp950Validator : public QValidator {
public:
    Cp950Validator(TEdit& edit, QObject* parent) : QValidator(parent), edit_(edit) {}

    // The text before the change that is being validated.
    void SetPrevious(const QString& text) { previous_ = text; }

    State validate(QString& input, int& position) const override {
        std::optional<std::string> cp950 = FromQt(input);
        if (cp950 && edit_.Fits(*cp950) && !input.contains(QLatin1Char('\n')) &&
            !input.contains(QLatin1Char('\r')))
            return Acceptable;
        return FitInsertion(input, position) ? Acceptable : Invalid;
    }

private:
    // A change that put text in before the caret: the previous text with some of it replaced.
    // Keeps what fits of the text put in; false when it is no such change or nothing of it
    // could be held at all.
    bool FitInsertion(QString& input, int& position) const {
        const qsizetype after = input.size() - position;
        if (position < 0 || after < 0 || after > previous_.size() ||
            input.right(after) != previous_.right(after))
            return false;
        qsizetype before = 0;
        const qsizetype beforeLimit = std::min<qsizetype>(position, previous_.size() - after);
        while (before < beforeLimit && input[before] == previous_[before])
            ++before;
        QString inserted = input.mid(before, position - before);
        // Only the first line: a one-line box holds no line break.
        for (qsizetype i = 0; i < inserted.size(); ++i)
            if (inserted[i] == QLatin1Char('\r') || inserted[i] == QLatin1Char('\n')) {
                inserted.truncate(i);
                break;
            }
        const QString head = input.left(before);
        const QString tail = input.right(after);
        if (!FromQt(inserted) || !FromQt(head + tail))
            return false;
        // The longest start of it that fits, a whole character at a time.
        while (!inserted.isEmpty() && !edit_.Fits(*FromQt(head + inserted + tail)))
            inserted.chop(inserted.size() >= 2 && inserted.back().isLowSurrogate() ? 2 : 1);
        const QString fitted = head + inserted + tail;
        if (!edit_.Fits(*FromQt(fitted)))
            return false;
        input = fitted;
        position = static_cast<int>(before + inserted.size());
        return true;
    }

    TEdit& edit_;
    QString previous_;
};

class EditWidget : public QLineEdit {
public:
    EditWidget(TEdit& edit, QWidget* parent) : QLineEdit(parent), edit_(edit) {
        auto* validator = new Cp950Validator(edit, this);
        setValidator(validator);
        // Every change of the text, the user's and the program's, is the next one's previous.
        connect(this, &QLineEdit::textChanged, validator, &Cp950Validator::SetPrevious);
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
