// The fixed catalogue of every text the program shows or uses as a name.
#pragma once

#include <stdint.h>

#include "common/shortstr.h"

// In the order of the store.
enum MessageId : uint8_t {
    MsgProgramTitle,
    MsgTitleTail,
    MsgDoneLead,
    MsgDoneNote,
    MsgTargetDirVarName,
    MsgTargetDirVarMissing,
    MsgErrorLead,
    MsgLineListName,
    MsgUsage01,
    MsgUsage02,
    MsgUsage03,
    MsgUsage04,
    MsgUsage05,
    MsgUsage06,
    MsgUsage07,
    MsgUsage08,
    MsgOpenFailDirLead,
    MsgOpenFailDirTail,
    MsgUsage09,
    MsgUsage10,
    MsgUsage11,
    MsgUsage12,
    MsgOpenFailLead,
    MsgWriteFail,
    MsgOpenFail,
    MsgReadFail,
    MsgCloseFail,
    MsgTargetFileName,
    MsgOldFormat,
    kMessageCount
};

// A fresh copy of the entry's text, exactly its fixed length.
ShortStr MessageText(MessageId id);
