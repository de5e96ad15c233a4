#pragma once
// The handle table of an SDK stand-in whose handle stands for one open
// session of a virtual device: the handle number, the device, its session
// and what the SDK keeps per handle (a region, a resolution). A handle
// reaches its device only while that session lives, so a handle left over
// from before an unplug is refused like an unknown one. Each SDK keeps its
// own status codes; the table answers in them.
//
// Thread-safety: every member may be called from any thread.
#include "platform/camerasim/camerasim.h"

#include <map>
#include <memory>
#include <mutex>

namespace camsim {

// The codes of one SDK that the table's feature accessors return.
struct StatusCodes
{
    int ok;
    int invalidHandle;
    int invalidParameter;
};

enum class HandleNumbering {
    // A closed handle's number is handed out again, the lowest free one
    // first: a caller that keeps using a closed handle reaches another
    // device, as with the SDKs that work so.
    ReuseLowest,
    // Every open gets a number never handed out before.
    Increasing,
};

template <typename HandleT, typename State>
class HandleTable
{
public:
    HandleTable(HandleNumbering numbering, StatusCodes codes) : m_numbering(numbering), m_codes(codes) {}

    // Enters an open session under a new handle number, which it returns.
    HandleT add(std::shared_ptr<Device> device, uint64_t session, const State &state)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        HandleT handle = 1;
        if (m_numbering == HandleNumbering::ReuseLowest) {
            while (m_entries.count(handle))
                ++handle;
        } else {
            handle = m_nextHandle++;
        }
        m_entries[handle] = Entry{std::move(device), session, state};
        return handle;
    }

    // Forgets the handle and ends its session; false for an unknown handle.
    bool close(HandleT handle)
    {
        Entry entry;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_entries.find(handle);
            if (it == m_entries.end())
                return false;
            entry = std::move(it->second);
            m_entries.erase(it);
        }
        // Outside the lock: closing waits for a frame or loss notice in
        // delivery, whose callback may call into the SDK.
        entry.device->closeSession(entry.session);
        return true;
    }

    // The device while the handle's session lives, else null; state, when
    // given, receives a copy of the handle's state.
    std::shared_ptr<Device> device(HandleT handle, State *state = nullptr) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const Entry *entry = liveIn(m_entries, handle);
        if (!entry)
            return nullptr;
        if (state)
            *state = entry->state;
        return entry->device;
    }

    // Replaces the handle's state; false when its session has ended.
    bool setState(HandleT handle, const State &state)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Entry *entry = liveIn(m_entries, handle);
        if (!entry)
            return false;
        entry->state = state;
        return true;
    }

    // Handles not closed yet, live or not.
    int size() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return int(m_entries.size());
    }

    // A device setting by name; the device clamps it into its range.
    int setFeature(HandleT handle, const char *name, double value) const
    {
        auto live = device(handle);
        if (!live)
            return m_codes.invalidHandle;
        live->setFeature(name, value);
        return m_codes.ok;
    }

    template <typename T>
    int getFeature(HandleT handle, const char *name, T *value) const
    {
        auto live = device(handle);
        if (!live)
            return m_codes.invalidHandle;
        if (!value)
            return m_codes.invalidParameter;
        *value = T(live->feature(name));
        return m_codes.ok;
    }

private:
    struct Entry
    {
        std::shared_ptr<Device> device;
        uint64_t session = 0;
        State state{};
    };

    // With m_mutex held: the entry of a handle whose session lives, or null.
    template <typename Entries>
    static auto *liveIn(Entries &entries, HandleT handle)
    {
        auto it = entries.find(handle);
        return it == entries.end() || !it->second.device->sessionActive(it->second.session) ? nullptr
                                                                                           : &it->second;
    }

    const HandleNumbering m_numbering;
    const StatusCodes m_codes;
    mutable std::mutex m_mutex; // guards the two below
    std::map<HandleT, Entry> m_entries;
    HandleT m_nextHandle = 1;
};

} // namespace camsim
