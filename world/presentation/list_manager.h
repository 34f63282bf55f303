// Named lists of string ids, each with one focused item, from which presentation texts take their string.
#pragma once

#include "framework/modules/module.h"
#include "world/presentation/presentation_heap.h"

namespace ListManager {

class List {
public:
    explicit List(const char* name) : m_ID(name != nullptr ? name : "") {}
    virtual ~List() = default;
    List(const List&) = default;
    List& operator=(const List&) = default;

    void AddItemAtEndOfList(const char* item);
    // The first equal item; the focus index stays where it was.
    void RemoveListItem(const char* item);
    void ReplaceListItem(const char* oldItem, const char* newItem);
    void ReplaceListItem(unsigned long index, const char* newItem);
    void ClearList();
    void FocusListItem(const char* item);
    // -1 unless 0 <= index < item count.
    void FocusListItem(long index);
    void UnfocusListItems() { m_FocussedID = -1; }

    [[nodiscard]] unsigned long GetNumberOfItems() const { return static_cast<unsigned long>(m_StringIDs.size()); }
    [[nodiscard]] long GetFocussedItem() const { return m_FocussedID; }
    // Null past the end.
    [[nodiscard]] const char* GetItem(unsigned long index) const;
    [[nodiscard]] const Presentation::String& GetID() const { return m_ID; }

private:
    [[nodiscard]] long IndexOf(const char* item) const;

    Presentation::String m_ID;
    Presentation::Vector<Presentation::String> m_StringIDs;
    long m_FocussedID = -1;
};

class Manager final : public iModule {
public:
    [[nodiscard]] const char* GetpModuleName() const override { return "List::Manager"; }
    eCallResult Init() override;
    eCallResult DeInit() override;

    // The list of that name, made empty when there is none.
    List* AddList(const char* name);
    void RemoveList(const char* name);
    [[nodiscard]] List* FindList(const char* name);
    [[nodiscard]] Presentation::List<List>::iterator FindListIterator(const char* name);

    static Manager m_Singleton;

private:
    Presentation::List<List> m_Lists;
};

}  // namespace ListManager
