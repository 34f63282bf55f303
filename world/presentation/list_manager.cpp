/*
 * Keeps named lists of strings, each with the index of one focused item or -1 for none. The
 * manager finds lists by comparing names one after another, and items are found by text in the
 * same way, so the first match wins. Null texts are tolerated throughout: they match nothing in a
 * search.
 */
#include "world/presentation/list_manager.h"

namespace ListManager {

namespace {

bool SameText(const Presentation::String& a, const char* b) {
    return b != nullptr && a == b;
}

}  // namespace

// A null item is stored as an empty string, so the count still grows by one.
void List::AddItemAtEndOfList(const char* item) {
    m_StringIDs.emplace_back(item != nullptr ? item : "");
}

long List::IndexOf(const char* item) const {
    for (std::size_t i = 0; i < m_StringIDs.size(); ++i) {
        if (SameText(m_StringIDs[i], item)) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

// Later items move down by one while the focus index stays: with item 1 focused, removing item 0
// leaves the focus on what was item 2.
void List::RemoveListItem(const char* item) {
    const long index = IndexOf(item);
    if (index >= 0) {
        m_StringIDs.erase(m_StringIDs.begin() + index);
    }
}

void List::ReplaceListItem(const char* oldItem, const char* newItem) {
    const long index = IndexOf(oldItem);
    if (index >= 0 && newItem != nullptr) {
        m_StringIDs[static_cast<std::size_t>(index)] = newItem;
    }
}

void List::ReplaceListItem(unsigned long index, const char* newItem) {
    if (index < m_StringIDs.size() && newItem != nullptr) {
        m_StringIDs[index] = newItem;
    }
}

void List::ClearList() {
    m_StringIDs.clear();
    m_FocussedID = -1;
}

// A text that is not in the list clears the focus.
void List::FocusListItem(const char* item) {
    m_FocussedID = IndexOf(item);
}

void List::FocusListItem(long index) {
    m_FocussedID = index >= 0 && static_cast<unsigned long>(index) < GetNumberOfItems() ? index : -1;
}

const char* List::GetItem(unsigned long index) const {
    return index < m_StringIDs.size() ? m_StringIDs[index].c_str() : nullptr;
}

Manager Manager::m_Singleton;

eCallResult Manager::Init() {
    m_Lists.clear();
    return eCALL_SUCCESS;
}

eCallResult Manager::DeInit() {
    m_Lists.clear();
    return eCALL_SUCCESS;
}

// Adding a name twice gives the same list back with its items and focus untouched.
List* Manager::AddList(const char* name) {
    if (List* existing = FindList(name)) {
        return existing;
    }
    m_Lists.emplace_back(name);
    return &m_Lists.back();
}

// Pointers to the removed list are invalid afterwards; an unknown name changes nothing.
void Manager::RemoveList(const char* name) {
    const auto found = FindListIterator(name);
    if (found != m_Lists.end()) {
        m_Lists.erase(found);
    }
}

List* Manager::FindList(const char* name) {
    const auto found = FindListIterator(name);
    return found != m_Lists.end() ? &*found : nullptr;
}

Presentation::List<List>::iterator Manager::FindListIterator(const char* name) {
    for (auto it = m_Lists.begin(); it != m_Lists.end(); ++it) {
        if (SameText(it->GetID(), name)) {
            return it;
        }
    }
    return m_Lists.end();
}

}  // namespace ListManager
