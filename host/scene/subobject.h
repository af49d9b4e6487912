// Sub-object support: the type of a sub-object level, the transform modes the host runs for a
// level, and the callback through which an object reports where its sub-object gizmos are.
#pragma once

#include <string>

#include "host/geom/matrix3.h"
#include "host/geom/point3.h"
#include "host/scene/core_interface.h"

// A sub-object level as the host lists it: a name and an icon.
class ISubObjType {
  public:
    virtual ~ISubObjType() = default;
    virtual const wchar_t* GetName() = 0;
};

// A sub-object level with a name and an icon taken by index from a host icon set.
class GenSubObjType : public ISubObjType {
  public:
    GenSubObjType(const wchar_t* levelName, const wchar_t* iconSet, int imageIndex)
        : name(levelName ? levelName : L""),
          imageFile(iconSet ? iconSet : L""),
          index(imageIndex) {}
    // Sets the name the host shows for the level.
    void SetName(const wchar_t* n) { name = n ? n : L""; }
    const wchar_t* GetName() override { return name.c_str(); }
    const wchar_t* GetImageFile() const { return imageFile.c_str(); }
    int GetImageIndex() const { return index; }

  private:
    std::wstring name;
    std::wstring imageFile;
    int index;
};

// The command modes the host's transform tools use at a sub-object level; null where the level
// has none.
class XFormModes {
  public:
    XFormModes() = default;
    XFormModes(CommandMode* moveMode, CommandMode* rotateMode, CommandMode* scaleMode,
               CommandMode* uscaleMode, CommandMode* squashMode, CommandMode* selectMode)
        : move(moveMode),
          rotate(rotateMode),
          scale(scaleMode),
          uscale(uscaleMode),
          squash(squashMode),
          select(selectMode) {}
    CommandMode* move = nullptr;
    CommandMode* rotate = nullptr;
    CommandMode* scale = nullptr;
    CommandMode* uscale = nullptr;
    CommandMode* squash = nullptr;
    CommandMode* select = nullptr;
};

// Receives the centres and frames of an object's sub-object gizmos, in world space.
class SubObjAxisCallback {
  public:
    virtual ~SubObjAxisCallback() = default;
    // The centre of gizmo id.
    virtual void Center(Point3 c, int id) = 0;
    // The frame of gizmo id.
    virtual void TM(Matrix3 tm, int id) = 0;
};
