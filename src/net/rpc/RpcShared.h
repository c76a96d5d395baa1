#pragma once

// What the source files of RpcController share; not for use outside src/net/rpc.

#include "net/rest/ResponseData.h"
#include "records/BaseDataModel.h"
#include "records/UserProfileModel.h"
#include "services/preferences/PreferenceManager.h"

#include <QList>
#include <QMetaEnum>
#include <QString>

#include <optional>

namespace ludo::net::rpc {

inline UserProfileModel storedProfile()
{
    return PreferenceManager::GetUserProfile().value_or(UserProfileModel{});
}

// Enumerations go out by member name.
template <class E> QString enumName(E value)
{
    const char *key = QMetaEnum::fromType<E>().valueToKey(int(value));
    return key ? QString::fromLatin1(key) : QString::number(int(value));
}

void logUnreadable(const BaseDataModel &answer, bool list);

template <class T> constexpr bool isList = false;
template <class T> constexpr bool isList<QList<T>> = true;

// An answer's Data as a record or a list of records. Absent Data reads as the record's defaults
// (an empty list); Data of another shape is not this answer: logged, and no value.
template <class T> std::optional<T> read(const BaseDataModel &answer)
{
    if (!ResponseData::isPresent(answer.Data))
        return T{};
    std::optional<T> value;
    if constexpr (isList<T>)
        value = ResponseData::list<typename T::value_type>(answer.Data);
    else
        value = ResponseData::record<T>(answer.Data);
    if (!value)
        logUnreadable(answer, isList<T>);
    return value;
}

} // namespace ludo::net::rpc
