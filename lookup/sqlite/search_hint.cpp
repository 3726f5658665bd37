/*
 * Turns the two parameters of a search into plain values that can be compared with what SQLite is
 * given. boundValue copies each QVariant with its kind, and searchHintFor arms the hint only when
 * both could be converted.
 */
#include "lookup/sqlite/search_hint.h"

#include <QByteArray>
#include <optional>

namespace lookup {
namespace {

// In Qt 6 a QVariant that holds a null QString or QByteArray is not null itself, so the held value
// is asked too. An empty, non-null string stays a value.
bool isNullValue(const QVariant& value)
{
    if (value.isNull())
        return true;
    if (value.typeId() == QMetaType::QString)
        return value.toString().isNull();
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray().isNull();
    return false;
}

// A null gives a value of kind Null; nullopt means that the type is not handled here.
std::optional<BoundValue> boundValue(const QVariant& value)
{
    BoundValue bound;
    if (isNullValue(value))
        return bound;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Bool:
        bound.kind = BoundValue::Kind::Integer;
        bound.integer = value.toInt();
        return bound;
    // Read as 64 bits, since a UInt such as 3000000000 does not fit an int.
    case QMetaType::UInt:
    case QMetaType::LongLong:
        bound.kind = BoundValue::Kind::Integer;
        bound.integer = value.toLongLong();
        return bound;
    case QMetaType::Double:
        bound.kind = BoundValue::Kind::Real;
        bound.real = value.toDouble();
        return bound;
    case QMetaType::QString: {
        const QString text = value.toString();
        bound.kind = BoundValue::Kind::Text16;
        // size() counts UTF-16 units, so "Ab" gives four bytes, without a terminator.
        bound.bytes.assign(reinterpret_cast<const char*>(text.utf16()),
                           static_cast<size_t>(text.size()) * sizeof(char16_t));
        return bound;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        bound.kind = BoundValue::Kind::Blob;
        bound.bytes.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
        return bound;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

SearchHint searchHintFor(const std::vector<QVariant>& parameters)
{
    SearchHint hint;
    if (parameters.size() != 2)
        return hint;
    const auto number = boundValue(parameters[0]);
    const auto pattern = boundValue(parameters[1]);
    // A null parameter passes here, as it does hold a BoundValue.
    if (!number || !pattern)
        return hint;
    hint.number = *number;
    hint.pattern = *pattern;
    hint.armed = true;
    return hint;
}

} // namespace lookup
