// Ownership: each component is in its owner's list and is freed with the owner.
#include "platform/forms/Component.h"

#include <algorithm>

// Keeps the ownership tree: the constructor adds a component to its owner's list, and the
// destructor first destroys its own components, then takes itself off that list. Free calls
// BeforeDestruction ahead of delete, because a virtual call made from this destructor would no
// longer reach the derived class.
TComponent::TComponent(TComponent* AOwner) : owner_(AOwner) {
    if (owner_)
        owner_->components_.push_back(this);
}

TComponent::~TComponent() {
    DestroyComponents();
    if (owner_) {
        auto& list = owner_->components_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void TComponent::Free() {
    BeforeDestruction();
    delete this;
}

void TComponent::DestroyComponents() {
    while (!components_.empty())
        components_.back()->Free(); // removes itself from the list
}

void TComponent::LeaveComponents() {
    // Without this, the destructor of a component that lives on would reach into the list of an
    // owner already gone.
    for (TComponent* c : components_)
        c->owner_ = nullptr;
    components_.clear();
}

TComponent* TComponent::FindComponent(std::string_view name) const {
    // Components without a name hold an empty one, so an empty search would otherwise match the
    // first of them.
    if (name.empty())
        return nullptr;
    for (TComponent* c : components_)
        if (c->Name() == name)
            return c;
    return nullptr;
}

bool TComponent::SetProperty(std::string_view, const TPropertyValue&) {
    return false;
}

bool TComponent::SetEvent(std::string_view, const THandler&) {
    return false;
}
