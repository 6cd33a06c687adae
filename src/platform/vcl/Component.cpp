#include "platform/vcl/Component.h"

#include <algorithm>

namespace vcl {

TComponent::TComponent(TComponent* owner) : owner_(owner)
{
    if (owner_)
        owner_->components_.push_back(this);
}

TComponent::~TComponent()
{
    if (owner_) {
        auto& siblings = owner_->components_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

void TComponent::Loaded()
{
    // Copy: a component's Loaded may not add components, but be safe against it.
    const auto components = components_;
    for (TComponent* component : components)
        component->Loaded();
}

} // namespace vcl
