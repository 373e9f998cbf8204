#pragma once

#include <array>
#include <string_view>
#include <tuple>

// The vocabulary with which records describe themselves to the coder; see
// RecordCoder.h for how a record is declared.

template<class Record, class Member>
struct RecordField {
    std::string_view name;
    Member Record::*member;
};

template<class Record, class Member>
constexpr RecordField<Record, Member> recordField(std::string_view name, Member Record::*member)
{
    return {name, member};
}

// A field whose server name is not the snake_case form of its own name.
struct RecordKeyOverride {
    std::string_view field;
    std::string_view key;
};

template<class Enum>
struct EnumRawValue {
    Enum value;
    std::string_view raw;
};

// VORN_PP_FOR_EACH(m, a, b, c) expands to m(a), m(b), m(c) (up to 255 items).
#define VORN_PP_PARENS ()
#define VORN_PP_EXPAND(...) VORN_PP_EXPAND4(VORN_PP_EXPAND4(VORN_PP_EXPAND4(VORN_PP_EXPAND4(__VA_ARGS__))))
#define VORN_PP_EXPAND4(...) VORN_PP_EXPAND3(VORN_PP_EXPAND3(VORN_PP_EXPAND3(VORN_PP_EXPAND3(__VA_ARGS__))))
#define VORN_PP_EXPAND3(...) VORN_PP_EXPAND2(VORN_PP_EXPAND2(VORN_PP_EXPAND2(VORN_PP_EXPAND2(__VA_ARGS__))))
#define VORN_PP_EXPAND2(...) VORN_PP_EXPAND1(VORN_PP_EXPAND1(VORN_PP_EXPAND1(VORN_PP_EXPAND1(__VA_ARGS__))))
#define VORN_PP_EXPAND1(...) __VA_ARGS__
#define VORN_PP_FOR_EACH(macro, ...) __VA_OPT__(VORN_PP_EXPAND(VORN_PP_FOR_EACH_STEP(macro, __VA_ARGS__)))
#define VORN_PP_FOR_EACH_STEP(macro, first, ...) \
    macro(first) __VA_OPT__(, VORN_PP_FOR_EACH_AGAIN VORN_PP_PARENS(macro, __VA_ARGS__))
#define VORN_PP_FOR_EACH_AGAIN() VORN_PP_FOR_EACH_STEP

#define VORN_RECORD_FIELD(name) recordField(#name, &VornRecordSelf::name)

// Lists every data member of the record, in declaration order, and gives the
// record value equality. The structured binding makes a list that leaves out
// (or adds) a member fail to compile.
#define VORN_RECORD(Type, ...) \
    static constexpr auto vornFields() \
    { \
        using VornRecordSelf = Type; \
        return std::make_tuple(VORN_PP_FOR_EACH(VORN_RECORD_FIELD, __VA_ARGS__)); \
    } \
    static void vornEveryMemberListed(const Type& vornRecord) \
    { \
        [[maybe_unused]] const auto& [__VA_ARGS__] = vornRecord; \
    } \
    bool operator==(const Type&) const = default;

// Server names that differ from the derived ones: VORN_RECORD_KEYS({"modelID", "model_id"}).
#define VORN_RECORD_KEYS(...) static constexpr RecordKeyOverride vornKeyOverrides[] = {__VA_ARGS__};

// Raw values of an enumeration, at namespace scope after it:
// VORN_ENUM(Kind, {Kind::a, "a"}, {Kind::b, "b"}).
#define VORN_ENUM(Enum, ...) \
    [[maybe_unused]] constexpr auto vornEnumValues(Enum) \
    { \
        return std::to_array<EnumRawValue<Enum>>({__VA_ARGS__}); \
    }
