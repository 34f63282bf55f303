// Turns a string id into displayable text: the front-end string table, else a dynamic string registered
// at run time, else a temporary wide copy of the id itself.
#pragma once
#include <cstddef>

#include "entities/presentation/string_manager_services.h"
#include "foundation/core/start_up_object.h"
#include "framework/modules/module.h"
#include "world/presentation/presentation_heap.h"

namespace StringManager {

class Manager final : public iModule, public iStringManagerServices {
public:
    static constexpr std::size_t kWideStringSize = 256;

    Manager();
    ~Manager() override;

    [[nodiscard]] const char* GetpModuleName() const override { return "StringManagerManager"; }
    eCallResult Init() override;
    eCallResult DeInit() override;

    // Null for a null id.
    const char16_t* GetString(const char* id) override;
    const char16_t* GetStringFromDatabase(const char* id) override;
    [[nodiscard]] const char16_t* GetDynamicString(const char* id) const;
    // Overwrites the previous copy. An id of 256 characters or more, or one holding invalid UTF-8, gives
    // what fits before the cut, always terminated.
    static const char16_t* GetTempWideCopyOfStringID(const char* id);
    void AddOrUpdateDynamicString(const char* id, const char16_t* text);
    void RemoveDynamicString(const char* id);
    [[nodiscard]] std::size_t DynamicStringCount() const { return m_dynamicStringIDs.size(); }

    static Manager& m_Singleton;
    static char16_t k_WideString[kWideStringSize];

private:
    [[nodiscard]] long FindDynamic(const char* id) const;

    Presentation::Vector<Presentation::String> m_dynamicStringIDs;
    Presentation::Vector<Presentation::WideString> m_dynamicStrings;
};

extern StartUpObject<Manager> gStringManagerStartUp;  // built by the program's start-up

}  // namespace StringManager
