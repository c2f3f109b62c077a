// Every catalogue entry with its fixed length, in the order of the store. The
// catalogue code and the build's text encoder both expand this one table.
#pragma once

// X receives a name and a length and must bring its own comma, as the expansions put nothing
// between entries. An entry's start in the store is the sum of the lengths before it:
// MsgTargetDirVarName starts at 19 + 37 + 18 + 60 = 134 and takes 2 bytes, so
// MsgTargetDirVarMissing starts at 136. Changing one length therefore moves all later entries, and
// the sum must equal the size of kStoredTexts or the catalogue does not compile. The names must
// follow the order of MessageId, which is checked there too. A length above 255 is rejected, since
// the catalogue keeps lengths in bytes.
#define ROTLINE_MESSAGE_TABLE(X)                                                                   \
    X(MsgProgramTitle, 19)                                                                         \
    X(MsgTitleTail, 37)                                                                            \
    X(MsgDoneLead, 18)                                                                             \
    X(MsgDoneNote, 60)                                                                             \
    X(MsgTargetDirVarName, 2)                                                                      \
    X(MsgTargetDirVarMissing, 50)                                                                  \
    X(MsgErrorLead, 5)                                                                             \
    X(MsgLineListName, 11)                                                                         \
    X(MsgUsage01, 68)                                                                              \
    X(MsgUsage02, 80)                                                                              \
    X(MsgUsage03, 79)                                                                              \
    X(MsgUsage04, 48)                                                                              \
    X(MsgUsage05, 72)                                                                              \
    X(MsgUsage06, 44)                                                                              \
    X(MsgUsage07, 73)                                                                              \
    X(MsgUsage08, 72)                                                                              \
    X(MsgOpenFailDirLead, 11)                                                                      \
    X(MsgOpenFailDirTail, 24)                                                                      \
    X(MsgUsage09, 45)                                                                              \
    X(MsgUsage10, 78)                                                                              \
    X(MsgUsage11, 76)                                                                              \
    X(MsgUsage12, 66)                                                                              \
    X(MsgOpenFailLead, 12)                                                                         \
    X(MsgWriteFail, 7)                                                                             \
    X(MsgOpenFail, 8)                                                                              \
    X(MsgReadFail, 7)                                                                              \
    X(MsgCloseFail, 7)                                                                             \
    X(MsgTargetFileName, 9)                                                                        \
    X(MsgOldFormat, 50)
