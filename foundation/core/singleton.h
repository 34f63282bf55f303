// Process-wide instances reached through a static accessor. Neither template creates the instance:
// the start-up code constructs it and the base records the address; the last one constructed wins,
// and destroying any instance clears the pointer.
#pragma once

template <class T>
class Singleton {
public:
    // The cast happens here, not in the constructor, where the derived object does not exist yet.
    [[nodiscard]] static T* GetSingletonPtr() { return static_cast<T*>(s_pSingleton); }

protected:
    Singleton() { s_pSingleton = this; }
    virtual ~Singleton() { s_pSingleton = nullptr; }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

private:
    static inline Singleton* s_pSingleton = nullptr;
};

template <class T>
class BasicSingleton {
public:
    [[nodiscard]] static T* GetInstance() { return ms_pInstance; }

protected:
    BasicSingleton() = default;
    ~BasicSingleton() { ms_pInstance = nullptr; }
    BasicSingleton(const BasicSingleton&) = delete;
    BasicSingleton& operator=(const BasicSingleton&) = delete;
    // The derived constructor stores its address.
    static void SetInstance(T* instance) { ms_pInstance = instance; }

private:
    static inline T* ms_pInstance = nullptr;
};
