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

    Function function = &NullFunc;
    void* context = nullptr;
};
