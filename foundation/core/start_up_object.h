// Objects built before the game's main code in an order the program fixes, not the link's. Each object
// sits in constant-initialised storage under its usual name (a reference bound at compile time), so other
// code keeps reaching it as a global; the program's start-up tables build the objects one by one, and each
// object's own file builds it at its own start-up when no table did (a program without the tables: a
// subsystem's tests). Objects are destroyed at exit in the reverse order of their construction.
#pragma once
#include <cstddef>
#include <memory>
#include <type_traits>

class StartUpLog {
public:
    static constexpr std::size_t kCapacity = 256;

    // Notes a finished construction (or a start-up step) by name, in the order they happen; an object
    // passed with its destroy function is destroyed at exit, the newest first. Entries past the capacity
    // are destroyed all the same but not listed.
    static void Note(const char* name, void (*destroy)(void*) = nullptr, void* object = nullptr);

    // The names noted so far, oldest first.
    [[nodiscard]] static std::size_t Count();
    [[nodiscard]] static const char* Name(std::size_t index);
};

template <class T>
class StartUpObject {
public:
    using Builder = void (*)(T* at);  // placement-constructs the object; needed without a default constructor

    constexpr explicit StartUpObject(const char* name, Builder build = nullptr) : mpName(name), mBuild(build) {}
    // Deliberately empty: the object is destroyed through the start-up log at exit, in order.
    constexpr ~StartUpObject() {}
    StartUpObject(const StartUpObject&) = delete;
    StartUpObject& operator=(const StartUpObject&) = delete;

    // Builds the object unless it exists; a second call does nothing.
    T& Construct() {
        if (!mBuilt) {
            mBuilt = true;
            if (mBuild != nullptr) {
                mBuild(&mObject);
            } else if constexpr (std::is_default_constructible_v<T>) {
                std::construct_at(&mObject);
            }
            StartUpLog::Note(mpName, &StartUpObject::Destroy, this);
        }
        return mObject;
    }

    // The storage, usable in constant initialisation (the object need not exist yet).
    [[nodiscard]] constexpr T& Object() { return mObject; }
    [[nodiscard]] bool IsBuilt() const { return mBuilt; }
    [[nodiscard]] const char* GetName() const { return mpName; }

private:
    static void Destroy(void* self) {
        auto* const storage = static_cast<StartUpObject*>(self);
        std::destroy_at(&storage->mObject);
        storage->mBuilt = false;
    }

    const char* mpName;
    Builder mBuild;
    bool mBuilt = false;
    union {
        char mNothing = 0;
        T mObject;
    };
};

// A builder copying a value known at compile time (tables of constants built at start-up).
template <const auto& Value>
void StartUpCopy(std::remove_cvref_t<decltype(Value)>* at) {
    std::construct_at(at, Value);
}

// A file's own start-up: builds its object unless the program's tables built it earlier.
class StartUpFallback {
public:
    template <class T>
    explicit StartUpFallback(StartUpObject<T>& object) {
        (void)object.Construct();
    }
};
