// Plain call-back records: a function and the context it is called with. An unset call-back holds
// NullFunc, which does nothing.
#pragma once

struct Callback0 {
    using Function = void (*)(void* context);
    static void NullFunc(void*) {}
    void operator()() const { function(context); }

    Function function = &NullFunc;
    void* context = nullptr;
};

template <class Arg>
struct Callback1 {
    using Function = void (*)(void* context, Arg arg);
    static void NullFunc(void*, Arg) {}
    void operator()(Arg arg) const { function(context, arg); }
    [[nodiscard]] bool IsEmpty() const { return function == &NullFunc && context == nullptr; }
    void Clear() {
        function = &NullFunc;
        context = nullptr;
    }

    Function function = &NullFunc;
    void* context = nullptr;
};
