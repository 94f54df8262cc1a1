// TComponent: a named object that owns the components created with it as owner; they die with it.
#pragma once

#include "platform/forms/Events.h"
#include "platform/forms/Exception.h"
#include "platform/forms/PropertyValue.h"

#include <string>
#include <string_view>
#include <vector>

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override; // frees the owned components, the last created first
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    // Destroys the component: BeforeDestruction (a form's OnDestroy) while it is whole, then
    // delete. Owners destroy their components the same way.
    void Free();

    virtual const char* ClassName() const { return "TComponent"; }

    TComponent* Owner() const { return owner_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const { return components_.at(index); }
    // The owned component of that name, or null.
    TComponent* FindComponent(std::string_view name) const;

    // Setting a property or an event from a form description. Each returns false for a name this
    // class does not have, and throws Exception for a value that does not fit.
    virtual bool SetProperty(std::string_view name, const TPropertyValue& value);
    virtual bool SetEvent(std::string_view name, const THandler& handler);
    // While a form description is being applied; Loaded ends it.
    bool Loading() const { return loading_; }
    void SetLoading() { loading_ = true; }
    // After the form description set every property of every component.
    virtual void Loaded() { loading_ = false; }

protected:
    virtual void BeforeDestruction() {}
    // Destroys every owned component, the last created first.
    void DestroyComponents();
    // Lets go of the owned components without destroying them: they have no owner any more.
    void LeaveComponents();

private:
    TComponent* owner_;
    std::string name_;
    std::vector<TComponent*> components_;
    bool loading_ = false;
};

// Throws Exception when the handler is not of the event's kind; otherwise stores it.
template <typename Event> void AssignHandler(Event& event, const THandler& handler) {
    const Event* h = std::get_if<Event>(&handler);
    if (!h)
        throw Exception("the handler does not fit this event");
    event = *h;
}
