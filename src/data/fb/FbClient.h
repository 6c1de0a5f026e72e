#pragma once

// Where the client's master interface comes from: the client library linked
// into the program (FbClient.Linked.cpp, Linux) or fbclient.dll loaded when
// the first database call needs it (FbClient.Loaded.cpp, Windows, where the
// client is whatever the workstation has installed). Internal to the wrapper.
#include "data/fb/FbApi.h"

namespace qorita::fb {

// The master interface; raises an Exception naming where the client was
// looked for when there is none.
Firebird::IMaster* ClientMaster();

// Whether ClientMaster has a client to give (without trying to load one).
bool ClientLoaded();

// Whether the database's name goes to the client marked as UTF-8
// (isc_dpb_utf8_filename). The Windows client reads an unmarked name in the
// ANSI code page, where a folder named with an accent is not the one the user
// wrote. The Linux client reads an unmarked name in the encoding of the C
// library's locale and gives the file system the same bytes back; a marked
// one it would convert from UTF-8 to that encoding, so under a locale other
// than UTF-8 the file would not be the one the program's other files name.
// (Either way the locale's encoding must hold the name: the program sets a
// UTF-8 one when the user has none.)
bool FileNameMarkedUtf8();

}  // namespace qorita::fb
