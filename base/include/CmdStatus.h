// Status codes shared by the keyword framework and the components that answer
// keywords; the texts of the codes live in CStatusMessage. A code is defined
// here once, and every component that answers it uses this name (or a name of
// its own bound to this one).
#pragma once

#include "EStatus.h"

namespace CmdStatus {
inline constexpr EStatus UnknownFault = 1;
inline constexpr EStatus DataNotFound = 2;
inline constexpr EStatus InvalidData = 3;
inline constexpr EStatus AboveMaximum = 4;
inline constexpr EStatus TooManyCharacters = 5;
inline constexpr EStatus BelowMinimum = 6;
inline constexpr EStatus ReadOnly = 7;
inline constexpr EStatus WriteProtected = 8;
inline constexpr EStatus OutOfDataRange = 9;
inline constexpr EStatus WrongOperationMode = 10;
inline constexpr EStatus NotFinished = 22;
inline constexpr EStatus AllChannelsEmpty = 24;
inline constexpr EStatus ProcessActive = 25;
inline constexpr EStatus NotEnoughMemory = 32;
inline constexpr EStatus BufferOverflow = 34;
inline constexpr EStatus AccessDenied = 52;
inline constexpr EStatus NotReadable = 56;
inline constexpr EStatus UnknownDataType = 59;
inline constexpr EStatus InvalidIndex = 60;
inline constexpr EStatus WrongArgument = 86;
inline constexpr EStatus NotRecordable = 87;
inline constexpr EStatus WrongArgumentCount = 91;
inline constexpr EStatus NotTriggerParameter = 92;
inline constexpr EStatus InvalidAccess = 113;
inline constexpr EStatus Timeout = 125;
inline constexpr EStatus CommunicationError = 143;
inline constexpr EStatus InvalidAddress = 145;
inline constexpr EStatus DataTypeIncorrect = 146;
inline constexpr EStatus WriteOnly = 273;
inline constexpr EStatus ObjectDoesNotExist = 282;
inline constexpr EStatus InsufficientPrivilege = 291;
inline constexpr EStatus SubIndexDoesNotExist = 297;
inline constexpr EStatus ResponseTooLong = 377;
}  // namespace CmdStatus
