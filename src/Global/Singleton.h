// ISingleton: the one instance of a manager class, made on first use.
//
// GetInstance creates the instance when there is none (through the class's
// own operator new, so CMemAlloc classes come from MemAlloc); level resets
// call DestroyInstance, and the next GetInstance makes a fresh one. The
// pointer is constant-initialised, so GetInstance is safe before main.
#pragma once

template <class T> class ISingleton {
public:
    static T* GetInstance() {
        if (!s_instance)
            s_instance = new T();
        return s_instance;
    }
    // The instance or null; never creates one.
    static T* PeekInstance() { return s_instance; }
    // Deletes the instance when there is one.
    static void DestroyInstance() {
        T* instance = s_instance;
        s_instance = nullptr;
        delete instance;
    }

protected:
    ISingleton() {}
    virtual ~ISingleton() {
        // Deleted directly rather than through DestroyInstance.
        if (static_cast<ISingleton*>(s_instance) == this)
            s_instance = nullptr;
    }

private:
    ISingleton(const ISingleton&) = delete;
    ISingleton& operator=(const ISingleton&) = delete;

    static inline T* s_instance = nullptr;
};

// ISingletonStatic: the one instance of a class that lives as a static
// object, built before main and destroyed at program exit. The class
// defines that object itself; the base only records where it is, so
// GetInstance is null before it is built and after it is gone.
template <class T> class ISingletonStatic {
public:
    static T* GetInstance() { return static_cast<T*>(s_instance); }

protected:
    // Recorded as the base: the object is not yet a T while the base is built.
    ISingletonStatic() { s_instance = this; }
    virtual ~ISingletonStatic() {
        if (s_instance == this)
            s_instance = nullptr;
    }

private:
    ISingletonStatic(const ISingletonStatic&) = delete;
    ISingletonStatic& operator=(const ISingletonStatic&) = delete;

    static inline ISingletonStatic* s_instance = nullptr;
};
