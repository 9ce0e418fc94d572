#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

// One instance of T per process, created on first use. Concurrent first calls
// create exactly one T; later calls take no lock.
template <class T>
class CSingleton
{
public:
    virtual ~CSingleton() = default;

    static T* GetInstance()
    {
        if (sState.created.load(std::memory_order_acquire))
            return sState.instance;
        std::lock_guard<std::mutex> lock(sState.mutex);
        if (!sState.created.load(std::memory_order_relaxed))
        {
            T* fresh = new T();  // a throwing constructor leaves nothing held
            delete sState.instance;
            sState.instance = fresh;
            sState.created.store(true, std::memory_order_release);
        }
        return sState.instance;
    }

    static void DestroyInstance()
    {
        std::lock_guard<std::mutex> lock(sState.mutex);
        if (sState.created.load(std::memory_order_relaxed))
        {
            T* old = sState.instance;
            sState.created.store(false, std::memory_order_release);
            sState.instance = nullptr;
            delete old;
        }
    }

    static bool IsCreated() { return sState.created.load(std::memory_order_acquire); }

protected:
    CSingleton() = default;

private:
    CSingleton(const CSingleton&) = delete;
    CSingleton& operator=(const CSingleton&) = delete;

    // Constant-initialised, so usable before any dynamic initialiser runs; at
    // exit it deletes whatever instance is left and clears the flag, so a late
    // GetInstance never returns a dangling pointer.
    struct State
    {
        constexpr State() = default;
        ~State()
        {
            T* old = instance;
            created.store(false, std::memory_order_release);
            instance = nullptr;
            delete old;
        }
        T* instance = nullptr;
        std::mutex mutex;
        std::atomic<bool> created{false};
    };
    static inline State sState;
};

// A singleton that lives exactly as long as at least one Ref exists.
template <class T>
class CRefCountedSingleton : public CSingleton<T>
{
public:
    class Ref
    {
    public:
        Ref()
        {
            std::lock_guard<std::mutex> lock(sCount.mutex);
            if (sCount.users++ == 0)
            {
                try
                {
                    CSingleton<T>::GetInstance();
                }
                catch (...)
                {
                    --sCount.users;
                    throw;
                }
            }
        }
        Ref(const Ref&) : Ref() {}
        Ref& operator=(const Ref&) { return *this; }
        virtual ~Ref()
        {
            std::lock_guard<std::mutex> lock(sCount.mutex);
            if (sCount.users-- == 1 && CSingleton<T>::IsCreated())
                CSingleton<T>::DestroyInstance();
        }

        T* operator->() const { return CSingleton<T>::GetInstance(); }
        T& operator*() const { return *CSingleton<T>::GetInstance(); }
    };

    static int64_t GetUserCount()
    {
        std::lock_guard<std::mutex> lock(sCount.mutex);
        return sCount.users;
    }

protected:
    CRefCountedSingleton() = default;

private:
    struct Count
    {
        int64_t users = 0;
        std::mutex mutex;
    };
    static inline Count sCount;
};
