// Plug-in code that uses one method a release may lack, chosen by SHAPE_CASE. The tests compile
// it for a release that has the method (it must compile) and for one that lacks it (it must
// not): a method a release lacks does not exist in that build.
#include "host/params/paramblock2.h"
#include "host/refs/suspend.h"
#include "host/scene/object.h"
#include "host/scene/texmap.h"

#if SHAPE_CASE == 1
// The non-localised class name.
class Desc : public ClassDesc2 {
  public:
    int IsPublic() override { return 1; }
    void* Create(BOOL) override { return nullptr; }
    const wchar_t* ClassName() override { return L"Name"; }
    const wchar_t* NonLocalizedClassName() override { return L"Name"; }
    SClass_ID SuperClassID() override { return 0; }
    Class_ID ClassID() override { return Class_ID(); }
    const wchar_t* Category() override { return L""; }
};
#elif SHAPE_CASE == 2
// The localised sub-anim name of a map.
class Map : public Texmap {
  public:
    AColor EvalColor(ShadeContext&) override { return AColor(); }
    Point3 EvalNormalPerturb(ShadeContext&) override { return Point3(); }
    WStr SubAnimName(int, bool) override { return WStr(); }
};
#elif SHAPE_CASE == 3
// The localised object name of a modifier.
const wchar_t* NameOf(Modifier& m) { return m.GetObjectName(false); }
#elif SHAPE_CASE == 4
// SuspendAll with its eighth switch.
void Suspend() { SuspendAll scope(true, true, true, true, true, true, true, false); }
#else
#error "SHAPE_CASE must name a case"
#endif
