// Compiled once for every host release a plug-in is built for (and once without a release, as
// the host sees its own headers): each compilation checks that the stand-in's headers show
// exactly that release's programming interface. A wrong shape fails the build.
#include <type_traits>

#include "host/base/api_release.h"
#include "host/params/paramblock2.h"
#include "host/refs/reference.h"
#include "host/refs/suspend.h"
#include "host/scene/object.h"
#include "host/scene/texmap.h"

namespace {

#ifdef HOST_RELEASE
constexpr int kRelease = HOST_RELEASE;
#else
constexpr int kRelease = 2027;  // the host itself: the newest release
#endif

// What the releases differ in.
constexpr bool kLocalizedNames = kRelease >= 2022;
constexpr bool kEightSwitches = kRelease >= 2018;

template <class T>
concept HasNonLocalizedClassName = requires(T& d) {
    { d.NonLocalizedClassName() } -> std::same_as<const wchar_t*>;
};
template <class T>
concept HasLocalizedClassName = requires(T& a, WStr& s) {
    a.GetClassName(s, true);
};
template <class T>
concept HasLocalizedObjectName = requires(T& o) {
    o.GetObjectName(true);
};
template <class T>
concept HasLocalizedSubAnimName = requires(T& m) {
    m.SubAnimName(0, true);
};
template <class T>
concept HasLocalizedSlotName = requires(T& m) {
    m.GetSubTexmapSlotName(0, true);
};

// A release without localised names has one name only; later releases have both forms.
static_assert(HasNonLocalizedClassName<ClassDesc> == kLocalizedNames);
static_assert(HasNonLocalizedClassName<ClassDesc2> == kLocalizedNames);
static_assert(HasLocalizedClassName<Animatable> == kLocalizedNames);
static_assert(HasLocalizedClassName<Modifier> == kLocalizedNames);
static_assert(HasLocalizedClassName<Texmap> == kLocalizedNames);
static_assert(HasLocalizedObjectName<Modifier> == kLocalizedNames);
static_assert(HasLocalizedSubAnimName<Texmap> == kLocalizedNames);
static_assert(HasLocalizedSlotName<Texmap> == kLocalizedNames);
// The plain forms exist in every release.
static_assert(requires(Animatable & a, WStr& s) { a.GetClassName(s); });
static_assert(requires(Modifier & m) { m.GetObjectName(); });
static_assert(requires(Texmap & m) {
    m.SubAnimName(0);
    m.GetSubTexmapSlotName(0);
});

// SuspendAll: seven switches in the oldest releases, eight later.
static_assert(std::is_constructible_v<SuspendAll, bool, bool, bool, bool, bool, bool, bool>);
static_assert(std::is_constructible_v<SuspendAll, bool, bool, bool, bool, bool, bool, bool, bool> ==
              kEightSwitches);

}  // namespace
