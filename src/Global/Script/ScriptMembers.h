// Declaring the script members of a class, once.
//
// The descriptor is built on first use (before main through a registrar), so
// files may register in any order. Field kinds check the field's type at
// compile time; accessor kinds take a getter and a setter member function
// (either may be nullptr: no getter refuses reads, no setter refuses
// writes), a member function bool (T* value, bool set), or a plain accessor.
//
//   class cDoor : public cEntity {                        // header
//       SCRIPT_CLASS_DECLARE(cDoor);
//   public:
//       cDoor() { SetScriptClass(GetScriptClass()); }
//   ...
//   SCRIPT_CLASS_DEFINE(cDoor, "cEntity") {                // source
//       SCRIPT_FIELD("Open", SCRIPT_KIND_BOOL, m_open);
//       SCRIPT_FIELD("Angle", SCRIPT_KIND_ANGLE, m_angle);
//       SCRIPT_PROPERTY("Keys", SCRIPT_KIND_INT_ACCESSOR, &cDoor::GetKeys, nullptr);
//       SCRIPT_METHOD("Slam", &cDoor::ScriptSlam);
//   }
#pragma once

#include "Global/Name.h"
#include "Global/Script/BaseScriptAccess.h"

#include <type_traits>

// A field type that holds an embedded script-function handle (specialised
// by the script interface for cPy_Function).
template <class T> struct IsScriptCallbackField : std::false_type {};

namespace ScriptMemberDetail {

// Extracts the field's type from a pointer to a data member: for an int field of cDoor, int
// cDoor::* gives Type = int. The primary template has no body, so a template argument that is not
// a member pointer stops the build.
template <class M> struct FieldOf;
template <class C, class T> struct FieldOf<T C::*> { typedef T Type; };

// Tells whether a field can be addressed as N consecutive floats. An array must hold float and
// have at least N elements, so float[4] fits N = 3. A class is judged by its layout alone:
// trivially copyable, float alignment and room for N floats. It must therefore begin with its
// components in x, y, z order.
template <class T, int N> constexpr bool IsFloatVector() {
    if constexpr (std::is_array_v<T>)
        return std::is_same_v<std::remove_extent_t<T>, float> && std::extent_v<T> >= unsigned(N);
    else
        return std::is_class_v<T> && std::is_trivially_copyable_v<T> && alignof(T) == alignof(float) &&
               sizeof(T) >= N * sizeof(float);
}

// True for a plain pointer to a script class. The pointed-to class has to be complete where the
// member is registered, because the base test needs its definition; a forward declaration is not
// enough.
template <class T> constexpr bool IsObjectPointer() {
    return std::is_pointer_v<T> && std::is_base_of_v<cBaseScriptType, std::remove_pointer_t<T>>;
}

// Accepts bool, the char types and one-byte enums. The size is part of the test because the
// accessors write through a T reference, and the kind alone does not tell how wide the field is.
template <class T> constexpr bool IsByte() {
    return (std::is_integral_v<T> || std::is_enum_v<T>)&&sizeof(T) == 1;
}

template <class T> constexpr bool IsWord() {
    return (std::is_integral_v<T> || std::is_enum_v<T>)&&sizeof(T) == 4;
}

// Maps each field kind to the type test its accessor depends on. A new field kind needs a case
// here as well as in the accessors, since the default refuses it and the assertion in Make then
// stops the build. Accessor kinds also end in the default, so they cannot be used with Field.
template <int Kind, class T> constexpr bool FieldFits() {
    switch (Kind) {
    case SCRIPT_KIND_BOOL:
    case SCRIPT_KIND_BOOL_RO:
    case SCRIPT_KIND_BYTE_INT:
    case SCRIPT_KIND_BYTE_INT_RO:
        return IsByte<T>();
    case SCRIPT_KIND_INT:
    case SCRIPT_KIND_INT_RO:
    case SCRIPT_KIND_COLOR:
        return IsWord<T>();
    case SCRIPT_KIND_FLOAT:
    case SCRIPT_KIND_FLOAT_RO:
    case SCRIPT_KIND_RECIPROCAL:
    case SCRIPT_KIND_ANGLE:
    case SCRIPT_KIND_ANGLE_RO:
        return std::is_same_v<T, float>;
    case SCRIPT_KIND_OBJECT:
    case SCRIPT_KIND_OBJECT_RO:
        return IsObjectPointer<T>();
    case SCRIPT_KIND_EMBEDDED_RO:
        return std::is_base_of_v<cBaseScriptType, T>;
    case SCRIPT_KIND_CALLBACK:
        return IsScriptCallbackField<T>::value;
    case SCRIPT_KIND_NAME:
        return std::is_same_v<T, CName>;
    case SCRIPT_KIND_V2D:
        return IsFloatVector<T, 2>();
    case SCRIPT_KIND_V3D:
    case SCRIPT_KIND_ANGLES:
        return IsFloatVector<T, 3>();
    default:
        return false;
    }
}

// Angle fields hold radians while scripts see degrees: a stored 1.5707963 reads as about 90, and
// writing 180 stores about 3.1415927.
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kDegToRad = 0.017453292519943295;

// Clamps one colour channel to 0..255 so that it cannot spill into its neighbours when the four
// are shifted together: 300 becomes 255 and -5 becomes 0.
inline unsigned ColorByte(double v) {
    int i = ScriptNumberToInt(v);
    return unsigned(i < 0 ? 0 : (i > 255 ? 255 : i));
}

// Lets a caller pass null for a component it does not want.
inline void Put(double* out, double v) {
    if (out)
        *out = v;
}

// Stores a script object in a typed pointer field. Null clears the field and counts as success.
// Only the pointer is stored, with no reference taken and the former object left alone, so the
// field does not own what it points to.
template <class U> bool AssignObject(U*& field, cBaseScriptType* value) {
    if (!value) {
        field = nullptr;
        return true;
    }
    // The run-time cast accepts U and classes derived from it. On a mismatch the field keeps its
    // old value, because the assignment comes after the test.
    U* typed = dynamic_cast<U*>(value);
    if (!typed)
        return false; // an object of another class never lands in a typed field
    field = typed;
    return true;
}

// Accessors generated for a field kind on class C, member M.
template <int Kind, class C, auto M> struct Field {
    typedef typename FieldOf<decltype(M)>::Type T;
    // The cast is not checked at run time, so o must really be a C. The member pointer is a
    // template argument, which makes every accessor an ordinary static function that needs no
    // stored offset.
    static T& Ref(cBaseScriptType* o) { return static_cast<C*>(o)->*M; }
    // Depends on the numbering of the kinds: a bool, int, float or object pointer kind numbered
    // from SCRIPT_KIND_BOOL_RO upwards refuses writes. A writable kind of those groups must be
    // numbered below it. String and Vector do not consult this flag.
    static constexpr bool kReadOnly = Kind >= SCRIPT_KIND_BOOL_RO;

    static bool Bool(cBaseScriptType* o, bool* v, bool set) {
        if (!set) {
            *v = Ref(o) != 0;
            return true;
        }
        // Decided at compile time, so the assignment is not even compiled for a read-only kind,
        // and a refused write leaves the field untouched.
        if constexpr (kReadOnly)
            return false;
        else {
            Ref(o) = T(*v ? 1 : 0);
            return true;
        }
    }

    static bool Int(cBaseScriptType* o, int* v, bool set) {
        // The byte kinds appear to scripts as an int but carry only a flag. A stored 7 reads as 1,
        // and writing 256 stores 1, where a plain narrowing to one byte would store 0.
        constexpr bool flag = Kind == SCRIPT_KIND_BYTE_INT || Kind == SCRIPT_KIND_BYTE_INT_RO;
        if (!set) {
            *v = flag ? (Ref(o) != 0 ? 1 : 0) : int(Ref(o));
            return true;
        }
        if constexpr (kReadOnly)
            return false;
        else {
            Ref(o) = flag ? T(*v != 0 ? 1 : 0) : T(*v);
            return true;
        }
    }

    static bool Float(cBaseScriptType* o, double* v, bool set) {
        if (!set) {
            // Scripts see the inverse of a reciprocal field: a stored 0.25 reads as 4, and writing
            // 4 stores 0.25 again. The same division serves both directions.
            if constexpr (Kind == SCRIPT_KIND_RECIPROCAL)
                *v = 1.0 / double(Ref(o));
            else if constexpr (Kind == SCRIPT_KIND_ANGLE || Kind == SCRIPT_KIND_ANGLE_RO)
                *v = double(Ref(o)) * kRadToDeg;
            else
                *v = Ref(o);
            return true;
        }
        if constexpr (kReadOnly)
            return false;
        else {
            if constexpr (Kind == SCRIPT_KIND_RECIPROCAL)
                Ref(o) = float(1.0 / *v);
            else if constexpr (Kind == SCRIPT_KIND_ANGLE)
                Ref(o) = float(*v * kDegToRad);
            else
                Ref(o) = float(*v);
            return true;
        }
    }

    static bool String(cBaseScriptType* o, const char** v, bool set) {
        // Two kinds of field share the string form. A name is held in the field itself and is read
        // and assigned directly. A callback handle is opaque here, so its address goes to the
        // script hooks.
        if constexpr (Kind == SCRIPT_KIND_NAME) {
            if (set)
                Ref(o) = *v;
            else
                *v = Ref(o).c_str();
            return true;
        } else {
            const sScriptHooks& hooks = ScriptHooks();
            // Without an installed hook the write fails; with one, the hook's own answer tells
            // whether the text was accepted.
            if (set)
                return hooks.functionSetFunc && hooks.functionSetFunc(&Ref(o), *v);
            if (!hooks.functionGetName)
                return false;
            *v = hooks.functionGetName(&Ref(o));
            return true;
        }
    }

    // Handles colours and float vectors. For a colour, x and y must not be null, while z and w may
    // be; for a float vector, a null component is skipped.
    static bool Vector(cBaseScriptType* o, double* x, double* y, double* z, double* w, bool set) {
        if constexpr (Kind == SCRIPT_KIND_COLOR) {
            T& c = Ref(o);
            if (!set) {
                // The channels are packed as w, x, y, z from the top byte down. The bits
                // 0x80FF4000 read as x = 255, y = 64, z = 0 and w = 128. The unsigned copy keeps
                // the shifts free of a sign when T is a signed type.
                uint32_t bits = uint32_t(c);
                *x = (bits >> 16) & 0xFF;
                *y = (bits >> 8) & 0xFF;
                Put(z, bits & 0xFF);
                Put(w, (bits >> 24) & 0xFF);
            } else {
                // A write replaces the whole word, so a channel passed as null becomes 0 instead
                // of keeping its old value.
                uint32_t bits =
                    ColorByte(w ? *w : 0) << 24 | ColorByte(*x) << 16 | ColorByte(*y) << 8 | ColorByte(z ? *z : 0);
                c = T(bits);
            }
            return true;
        } else {
            // Relies on IsFloatVector, which Make has asserted for this field: at least n floats
            // lie at the start of it.
            float* f = reinterpret_cast<float*>(&Ref(o));
            constexpr double scale = Kind == SCRIPT_KIND_ANGLES ? kRadToDeg : 1.0;
            // A 2D field stops after y. Its z and w arguments are neither read nor written, so a
            // caller must not expect a value in them.
            constexpr int n = Kind == SCRIPT_KIND_V2D ? 2 : 3;
            double* out[3] = {x, y, z};
            for (int i = 0; i < n; ++i) {
                // On a write, a null component keeps its stored value, so a single axis can be
                // changed alone.
                if (!out[i])
                    continue;
                if (set)
                    f[i] = float(*out[i] / scale);
                else
                    *out[i] = double(f[i]) * scale;
            }
            return true;
        }
    }

    static bool Object(cBaseScriptType* o, cBaseScriptType** v, bool set) {
        // The object is part of its owner, so a read gives the address of the field and the result
        // is not null. There is no pointer to replace, hence no write. The address is valid only
        // as long as the owner lives.
        if constexpr (Kind == SCRIPT_KIND_EMBEDDED_RO) {
            if (set)
                return false;
            *v = &Ref(o);
            return true;
        } else {
            if (!set) {
                *v = Ref(o);
                return true;
            }
            if constexpr (kReadOnly)
                return false;
            else
                return AssignObject(Ref(o), *v);
        }
    }

    // Chooses the accessor whose signature belongs to the kind's base. Only the chosen function is
    // instantiated, which is what lets Field hold bodies that would not compile for T, such as the
    // float arithmetic when T is an object pointer.
    static sScriptAccessor Make() {
        static_assert(FieldFits<Kind, T>(), "the field's type does not fit this script member kind");
        constexpr int base = ScriptKindBase(Kind);
        if constexpr (base == SCRIPT_BASE_BOOL)
            return sScriptAccessor(&Bool);
        else if constexpr (base == SCRIPT_BASE_INT)
            return sScriptAccessor(&Int);
        else if constexpr (base == SCRIPT_BASE_FLOAT)
            return sScriptAccessor(&Float);
        else if constexpr (base == SCRIPT_BASE_STRING)
            return sScriptAccessor(&String);
        else if constexpr (base == SCRIPT_BASE_VECTOR)
            return sScriptAccessor(&Vector);
        else
            return sScriptAccessor(&Object);
    }
};

// Lets a string getter return either a CName or something that converts to const char*.
template <class R> const char* TextOf(const R& r) {
    if constexpr (std::is_same_v<std::decay_t<R>, CName>)
        return r.c_str();
    else
        return r;
}

// Accessors from a getter and a setter (either may be nullptr).
template <int Kind, class C, auto G, auto S> struct Property {
    // A nullptr given in place of a getter or setter has the type std::nullptr_t, so its absence
    // is known at compile time and no call through it is ever compiled.
    static constexpr bool kGet = !std::is_same_v<decltype(G), std::nullptr_t>;
    static constexpr bool kSet = !std::is_same_v<decltype(S), std::nullptr_t>;

    template <class V> static bool Write(cBaseScriptType* o, const V& value) {
        if constexpr (kSet) {
            C* self = static_cast<C*>(o);
            // A setter that returns bool can refuse a value, and its answer becomes the result of
            // the write. One with any other return type, void included, counts as successful once
            // it has been called.
            if constexpr (std::is_same_v<decltype((self->*S)(value)), bool>)
                return (self->*S)(value);
            else {
                (self->*S)(value);
                return true;
            }
        } else {
            (void)o;
            (void)value;
            return false;
        }
    }

    // Shared path of the four value types. A write passes the script value straight to the setter,
    // converted to its parameter type by the language. A read runs the getter and lets conv turn
    // the result into V, so a getter returning short can serve an int member. Without a getter, *v
    // stays unchanged.
    template <class V, class Conv> static bool Access(cBaseScriptType* o, V* v, bool set, Conv conv) {
        if (set)
            return Write(o, *v);
        if constexpr (kGet) {
            *v = conv((static_cast<C*>(o)->*G)());
            return true;
        } else
            return false;
    }

    static bool Bool(cBaseScriptType* o, bool* v, bool set) {
        return Access(o, v, set, [](auto r) { return bool(r); });
    }
    static bool Int(cBaseScriptType* o, int* v, bool set) {
        return Access(o, v, set, [](auto r) { return int(r); });
    }
    static bool Float(cBaseScriptType* o, double* v, bool set) {
        return Access(o, v, set, [](auto r) { return double(r); });
    }
    static bool String(cBaseScriptType* o, const char** v, bool set) {
        return Access(o, v, set, [](const auto& r) { return TextOf(r); });
    }
    // Objects do not go through Access, because a write must first turn the general pointer into
    // the class the setter takes.
    static bool Object(cBaseScriptType* o, cBaseScriptType** v, bool set) {
        if (!set) {
            if constexpr (kGet) {
                *v = (static_cast<C*>(o)->*G)();
                return true;
            } else
                return false;
        }
        if constexpr (kSet) {
            typedef typename SetterArg<decltype(S)>::Type P;
            // Null is tested before the cast. A failed dynamic_cast also gives null, so afterwards
            // a script clearing the member could not be told from one passing an object of the
            // wrong class.
            if (!*v)
                return Write(o, P(nullptr));
            // A wrong class fails here without calling the setter, so the object's state does not
            // change.
            P typed = dynamic_cast<P>(*v);
            return typed ? Write(o, typed) : false;
        } else
            return false;
    }

    // Finds the parameter type of a setter: for void (cDoor::*)(cEntity*) it is cEntity*. Only
    // non-const member functions with exactly one parameter match.
    template <class F> struct SetterArg;
    template <class R, class K, class A> struct SetterArg<R (K::*)(A)> { typedef std::decay_t<A> Type; };

    static sScriptAccessor Make() {
        // A vector has up to four components passed by separate pointers, which a getter with one
        // result and a setter with one parameter cannot carry. Such members go through MemberFn
        // instead.
        static_assert(Kind >= SCRIPT_KIND_BOOL_ACCESSOR && Kind <= SCRIPT_KIND_OBJECT_ACCESSOR &&
                          Kind != SCRIPT_KIND_VECTOR_ACCESSOR,
                      "getter/setter members are accessor kinds 1-4 and 6");
        if constexpr (Kind == SCRIPT_KIND_BOOL_ACCESSOR)
            return sScriptAccessor(&Bool);
        else if constexpr (Kind == SCRIPT_KIND_INT_ACCESSOR)
            return sScriptAccessor(&Int);
        else if constexpr (Kind == SCRIPT_KIND_FLOAT_ACCESSOR)
            return sScriptAccessor(&Float);
        else if constexpr (Kind == SCRIPT_KIND_STRING_ACCESSOR)
            return sScriptAccessor(&String);
        else
            return sScriptAccessor(&Object);
    }
};

// An accessor member function bool (T* value, bool set), the vector form
// bool (double* x, double* y, double* z, double* w, bool set), or a method
// int (const sArgCollection* args, lua_State* state); a plain accessor
// function passes through unchanged.
template <class Fn> constexpr int PlainBase() {
    // The comparison is exact, with no conversions. A function of another type ends as
    // SCRIPT_BASE_NONE.
    if constexpr (std::is_same_v<Fn, ScriptBoolAccessor>)
        return SCRIPT_BASE_BOOL;
    else if constexpr (std::is_same_v<Fn, ScriptIntAccessor>)
        return SCRIPT_BASE_INT;
    else if constexpr (std::is_same_v<Fn, ScriptFloatAccessor>)
        return SCRIPT_BASE_FLOAT;
    else if constexpr (std::is_same_v<Fn, ScriptStringAccessor>)
        return SCRIPT_BASE_STRING;
    else if constexpr (std::is_same_v<Fn, ScriptVectorAccessor>)
        return SCRIPT_BASE_VECTOR;
    else if constexpr (std::is_same_v<Fn, ScriptObjectAccessor>)
        return SCRIPT_BASE_OBJECT;
    else if constexpr (std::is_same_v<Fn, ScriptMethod>)
        return SCRIPT_BASE_FUNCTION;
    else
        return SCRIPT_BASE_NONE;
}

template <int Kind, class C, auto F> struct MemberFn {
    static C* Self(cBaseScriptType* o) { return static_cast<C*>(o); }
    // One template covers the five accessor forms with a single value pointer; V is bool, int,
    // double, const char* or cBaseScriptType*.
    template <class V> static bool Typed(cBaseScriptType* o, V* v, bool set) { return (Self(o)->*F)(v, set); }
    static bool Vector(cBaseScriptType* o, double* x, double* y, double* z, double* w, bool set) {
        return (Self(o)->*F)(x, y, z, w, set);
    }
    static int Method(cBaseScriptType* o, const sArgCollection* args, lua_State* state) {
        return (Self(o)->*F)(args, state);
    }

    // Compares the base found from the function's signature with the base of the declared kind.
    // Registering a bool (int*, bool) function under a float kind therefore fails at compile time,
    // before a caller could use it with the wrong pointer type.
    template <int Base, class A> static sScriptAccessor Checked(A accessor) {
        static_assert(ScriptKindBase(Kind) == Base, "the accessor's signature does not fit this member kind");
        return sScriptAccessor(accessor);
    }

    static sScriptAccessor Make() {
        typedef decltype(F) Fn;
        // The function's own signature picks the branch and Kind is only checked afterwards. A
        // plain function needs no wrapper, since it already takes the object as its first
        // argument.
        if constexpr (!std::is_member_function_pointer_v<Fn>)
            return Checked<PlainBase<Fn>()>(F);
        else if constexpr (std::is_invocable_r_v<int, Fn, C*, const sArgCollection*, lua_State*>)
            return Checked<SCRIPT_BASE_FUNCTION>(&Method);
        else if constexpr (std::is_invocable_r_v<bool, Fn, C*, double*, double*, double*, double*, bool>)
            return Checked<SCRIPT_BASE_VECTOR>(&Vector);
        else if constexpr (std::is_invocable_r_v<bool, Fn, C*, bool*, bool>)
            return Checked<SCRIPT_BASE_BOOL>(ScriptBoolAccessor(&MemberFn::template Typed<bool>));
        else if constexpr (std::is_invocable_r_v<bool, Fn, C*, int*, bool>)
            return Checked<SCRIPT_BASE_INT>(ScriptIntAccessor(&MemberFn::template Typed<int>));
        else if constexpr (std::is_invocable_r_v<bool, Fn, C*, double*, bool>)
            return Checked<SCRIPT_BASE_FLOAT>(ScriptFloatAccessor(&MemberFn::template Typed<double>));
        else if constexpr (std::is_invocable_r_v<bool, Fn, C*, const char**, bool>)
            return Checked<SCRIPT_BASE_STRING>(ScriptStringAccessor(&MemberFn::template Typed<const char*>));
        else {
            // The last form is asserted rather than tested, so an unsupported signature gives this
            // message instead of an error from deep inside Typed.
            static_assert(std::is_invocable_r_v<bool, Fn, C*, cBaseScriptType**, bool>,
                          "not a script accessor or method signature");
            return Checked<SCRIPT_BASE_OBJECT>(ScriptObjectAccessor(&MemberFn::template Typed<cBaseScriptType*>));
        }
    }
};

// Builds a class descriptor and runs the class's member registration once.
inline cBaseScriptAccess& MakeClass(cBaseScriptAccess& access, void (*registerMembers)(cBaseScriptAccess&)) {
    // The descriptor is passed in because the registration runs while GetScriptClass is still
    // initialising its static s_registered. A registration body must use this parameter and not
    // call GetScriptClass of its own class, which would enter that initialisation again.
    registerMembers(access);
    return access;
}

} // namespace ScriptMemberDetail

// In the class body (first line): the descriptor getter and the
// registration function. Leaves the access at public.
#define SCRIPT_CLASS_DECLARE(Class)                                                                                    \
public:                                                                                                                \
    typedef Class ScriptThisClass;                                                                                     \
    static cBaseScriptAccess& GetScriptClass();                                                                        \
                                                                                                                       \
private:                                                                                                               \
    static void RegisterScriptMembers(cBaseScriptAccess& scriptClass);                                                 \
                                                                                                                       \
public:

// In the class's source file, followed by the registration body { ... }.
#define SCRIPT_CLASS_DEFINE(Class, ParentName)                                                                         \
    cBaseScriptAccess& Class::GetScriptClass() {                                                                       \
        static cBaseScriptAccess s_scriptClass(#Class, ParentName);                                                    \
        static cBaseScriptAccess& s_registered =                                                                       \
            ScriptMemberDetail::MakeClass(s_scriptClass, &Class::RegisterScriptMembers);                               \
        return s_registered;                                                                                           \
    }                                                                                                                  \
    [[maybe_unused]] static cBaseScriptAccess& s_scriptClassRegistrar_##Class = Class::GetScriptClass();               \
    void Class::RegisterScriptMembers(cBaseScriptAccess& scriptClass)

// Inside the registration body.
#define SCRIPT_MEMBER_(Name, Kind, Accessor)                                                                           \
    do {                                                                                                               \
        static cBaseScriptValue s_scriptMember(Kind, Name, scriptClass, Accessor);                                     \
    } while (0)

// A field of the object (kinds 8..27).
#define SCRIPT_FIELD(Name, Kind, field)                                                                                \
    SCRIPT_MEMBER_(Name, Kind, (ScriptMemberDetail::Field<Kind, ScriptThisClass, &ScriptThisClass::field>::Make()))

// Getter and setter member functions (kinds 1-4, 6); either may be nullptr.
#define SCRIPT_PROPERTY(Name, Kind, getter, setter)                                                                    \
    SCRIPT_MEMBER_(Name, Kind, (ScriptMemberDetail::Property<Kind, ScriptThisClass, getter, setter>::Make()))

// An accessor (kinds 1-6): member function or plain function.
#define SCRIPT_ACCESSOR(Name, Kind, function)                                                                          \
    SCRIPT_MEMBER_(Name, Kind, (ScriptMemberDetail::MemberFn<Kind, ScriptThisClass, function>::Make()))

// A method (kind 7): int (const sArgCollection* args, lua_State* state), or a plain ScriptMethod.
#define SCRIPT_METHOD(Name, function)                                                                                  \
    SCRIPT_MEMBER_(Name, SCRIPT_KIND_METHOD,                                                                           \
                   (ScriptMemberDetail::MemberFn<SCRIPT_KIND_METHOD, ScriptThisClass, function>::Make()))
