#pragma once

#include <functional>
#include <utility>

// A child widget made the first time anything reaches for it rather than
// with its window: the window is made at start, the costly control in it
// when it is first shown or asked for. Used as the pointer it stands for.
template <class Widget> class BuiltOnDemand
{
public:
    explicit BuiltOnDemand(std::function<Widget *()> make) : m_make(std::move(make)) {}

    Widget *get() const
    {
        if (!m_widget)
            m_widget = m_make();
        return m_widget;
    }
    Widget *operator->() const { return get(); }
    operator Widget *() const { return get(); }
    // True once made; nothing is made by asking.
    bool isBuilt() const { return m_widget != nullptr; }

private:
    std::function<Widget *()> m_make;
    mutable Widget *m_widget = nullptr;
};
