// The form description applier: creates the components of a parsed description and sets their
// properties and events by name.
#include "platform/forms/FormReader.h"

#include "platform/forms/Edit.h"
#include "platform/forms/Exception.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/Panel.h"
#include "platform/forms/StaticText.h"
#include "platform/forms/Timer.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// The classes a description may create.
TComponent* CreateComponent(const std::string& className, TComponent* owner) {
    if (className == "TLabel")
        return new TLabel(owner);
    if (className == "TPanel")
        return new TPanel(owner);
    if (className == "TStaticText")
        return new TStaticText(owner);
    if (className == "TEdit")
        return new TEdit(owner);
    if (className == "TTimer")
        return new TTimer(owner);
    // Create turns the null into an error with the class name and its line.
    return nullptr;
}

// The capital after On is what marks an event: OnShow is one, while Online would be handled as a
// property.
bool IsEventName(const std::string& name) {
    return name.size() > 2 && name.starts_with("On") && name[2] >= 'A' && name[2] <= 'Z';
}

class TApplier {
public:
    explicit TApplier(TForm& form) : form_(form) {}

    void Apply(const TFormObject& root) {
        if (root.ClassName != form_.ClassName())
            throw EReadError(root.Line, "the description is of class " + root.ClassName +
                                            ", the form of class " + form_.ClassName());
        form_.SetName(root.Name);
        form_.SetLoading();
        Create(root, form_);
        Properties(form_, root);
        for (const auto& [component, object] : created_)
            Properties(*component, *object);
        for (const std::string& name : form_.UnboundMembers())
            throw EReadError(root.Line, "the description has no component " + name);
        form_.Loaded();
        // A control's native peer is made here, with every property read: a failure is the
        // component's.
        for (const auto& [component, object] : created_) {
            try {
                component->Loaded();
            } catch (const EReadError&) {
                throw;
            } catch (const Exception& e) {
                throw EReadError(object->Line, e.Message());
            }
        }
        AlignAll(form_);
    }

private:
    void Create(const TFormObject& object, TComponent& parent) {
        for (const TFormObject& child : object.Children) {
            if (!child.Name.empty() && form_.FindComponent(child.Name))
                throw EReadError(child.Line, "a second component named " + child.Name);
            auto* parentControl = dynamic_cast<TWinControl*>(&parent);
            if (!parentControl)
                throw EReadError(child.Line,
                                 std::string(parent.ClassName()) + " cannot hold other components");
            TComponent* component = CreateComponent(child.ClassName, &form_);
            if (!component)
                throw EReadError(child.Line, "unknown class " + child.ClassName);
            component->SetName(child.Name);
            component->SetLoading();
            try {
                if (auto* control = dynamic_cast<TControl*>(component))
                    control->SetParent(parentControl);
                if (!child.Name.empty())
                    form_.BindMember(child.Name, component);
            } catch (const EReadError&) {
                throw;
            } catch (const Exception& e) {
                throw EReadError(child.Line, e.Message());
            }
            created_.emplace_back(component, &child);
            Create(child, *component);
        }
    }

    void Properties(TComponent& component, const TFormObject& object) {
        for (const TFormProperty& p : object.Properties) {
            try {
                if (IsEventName(p.Name))
                    Event(component, p);
                else if (!component.SetProperty(p.Name, p.Value))
                    throw EReadError(p.Line,
                                     "unknown property " + p.Name + " of " + component.ClassName());
            } catch (const EReadError&) {
                throw;
            } catch (const Exception& e) {
                throw EReadError(p.Line, p.Name + ": " + e.Message());
            }
        }
    }

    // Handlers are looked up in the form even when the event belongs to a nested component. The
    // name must be a bare identifier; a quoted string is refused.
    void Event(TComponent& component, const TFormProperty& p) {
        if (p.Value.Kind != TPropertyValue::TKind::Identifier)
            throw EReadError(p.Line, p.Name + ": expected a handler name");
        const THandler* handler = form_.FindHandler(p.Value.Text);
        if (!handler)
            throw EReadError(p.Line, "unknown handler " + p.Value.Text);
        if (!component.SetEvent(p.Name, *handler))
            throw EReadError(p.Line, "unknown event " + p.Name + " of " + component.ClassName());
    }

    // Goes from the top down, so a control arranges its children after its own parent has arranged
    // it.
    static void AlignAll(TWinControl& control) {
        control.AlignControls();
        for (int i = 0; i < control.ControlCount(); ++i)
            if (auto* child = dynamic_cast<TWinControl*>(control.Controls(i)))
                AlignAll(*child);
    }

    TForm& form_;
    // Pairs each component with its node in the tree passed to Apply. The nodes are not copied, so
    // that tree must stay alive and unchanged until Apply returns.
    std::vector<std::pair<TComponent*, const TFormObject*>> created_;
};

} // namespace

void ApplyForm(TForm& form, const TFormObject& root) {
    TApplier(form).Apply(root);
}

// The text is parsed to the end before the form is touched, so a syntax error leaves the form as
// it was. Unknown classes, properties and handlers show up only while applying.
void ReadForm(TForm& form, std::string_view text) {
    ApplyForm(form, ParseForm(text));
}
