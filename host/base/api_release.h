// The host release whose programming interface the stand-in's headers show. A plug-in's
// release build defines HOST_RELEASE (the year) and sees that release's interface: a method
// the release lacks does not exist there, so calling or overriding it fails to compile.
// Everything else (the host itself, the host program, the tests) sees the newest release.
//
// One host serves every release build, so the virtual tables keep one layout for all of
// them: where a release lacks a virtual method, its slot is held by a private method of
// another name that answers as that release's host would.
#pragma once

#ifdef HOST_RELEASE
#define HOST_API_RELEASE HOST_RELEASE
#else
#define HOST_API_RELEASE 2027
#endif

// Class, object and sub-anim names come in a localised and a non-localised form.
#define HOST_API_LOCALIZED_NAMES (HOST_API_RELEASE >= 2022)
// SuspendAll takes eight switches; older releases take the first seven only.
#define HOST_API_SUSPEND_EIGHT_SWITCHES (HOST_API_RELEASE >= 2018)
