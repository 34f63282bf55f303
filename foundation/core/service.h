// The slot through which a lower subsystem reaches a service that a higher one implements. The
// interface lives with the lower subsystem that calls it (no include points up the layers); the higher
// one's library installs the implementation during static construction or start-up, and tests may install
// their own. Callers check for an empty slot.
#pragma once

template <class Interface>
class Service {
public:
    [[nodiscard]] static Interface* Get() { return s_pInstance; }
    static Interface* Install(Interface* instance) {
        Interface* previous = s_pInstance;
        s_pInstance = instance;
        return previous;
    }

private:
    static inline Interface* s_pInstance = nullptr;
};

// Installs a service for a scope and puts the previous one back (tests).
template <class Interface>
class ScopedService {
public:
    explicit ScopedService(Interface* instance) : mPrevious(Service<Interface>::Install(instance)) {}
    ~ScopedService() { Service<Interface>::Install(mPrevious); }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    Interface* mPrevious;
};
