// A callback record: a function called with its context and one value. The empty form calls NullFunc,
// which does nothing.
#pragma once

template <class T>
struct Callback1 {
    using Function = void (*)(void* context, T value);

    static void NullFunc(void* /*context*/, T /*value*/) {}

    void operator()(T value) const { function(context, value); }
    [[nodiscard]] bool IsEmpty() const { return function == &NullFunc && context == nullptr; }
    void Clear() {
        function = &NullFunc;
        context = nullptr;
    }

    Function function = &NullFunc;
    void* context = nullptr;
};
