// Parameter-block vocabulary: parameter and control types, block flags and the tags of a
// block description's argument list.
#pragma once

#include "host/base/win_types.h"

using ParamID = short;
using BlockID = short;
using MapID = short;
using StringResID = int;

// How a parameter is stored and shown. The numbers are the host's own: saved scenes and the
// descriptions of plug-ins carry them.
enum ParamType2 {
    TYPE_FLOAT,           // float
    TYPE_INT,             // int
    TYPE_RGBA,            // Color
    TYPE_POINT3,          // Point3
    TYPE_BOOL,            // int 0 or 1
    TYPE_ANGLE,           // float radians, shown in degrees
    TYPE_PCNT_FRAC,       // float fraction, shown in percent
    TYPE_WORLD,           // float distance
    TYPE_RADIOBTN_INDEX,  // int index of the chosen radio button
    TYPE_MATRIX3,         // Matrix3
    TYPE_FRGBA = 11,      // AColor
    TYPE_STRING = 12,     // text
    TYPE_TEXMAP = 15,     // a texture map reference
    TYPE_FLOAT_TAB = 0x800 | TYPE_FLOAT,
    TYPE_INT_TAB = 0x800 | TYPE_INT,
    TYPE_BOOL_TAB = 0x800 | TYPE_BOOL,
    TYPE_TEXMAP_TAB = 0x800 | TYPE_TEXMAP,
};
constexpr int TYPE_TAB = 0x800;
inline bool IsTabType(int type) { return (type & TYPE_TAB) != 0; }
inline ParamType2 BaseType(int type) { return static_cast<ParamType2>(type & ~TYPE_TAB); }
// A type stored as a float (a distance, a fraction, an angle or a plain number).
inline bool IsFloatType(int type) {
    switch (BaseType(type)) {
        case TYPE_FLOAT:
        case TYPE_ANGLE:
        case TYPE_PCNT_FRAC:
        case TYPE_WORLD:
            return true;
        default:
            return false;
    }
}

// Parameter flags.
constexpr int P_ANIMATABLE = 0x0001;
constexpr int P_TRANSIENT = 0x0002;
constexpr int P_NO_AUTO_LABELS = 0x0004;
constexpr int P_VARIABLE_SIZE = 0x1000;  // a table whose length may change
constexpr int P_NO_REF = 0x0010;
constexpr int P_OWNERS_REF = 0x0020;

// Block flags.
constexpr int P_AUTO_CONSTRUCT = 0x0002;  // the class descriptor makes the block; a reference
                                          // number follows the flags
constexpr int P_AUTO_UI = 0x0004;         // rollouts are built from the description
constexpr int P_MULTIMAP = 0x0008;        // several maps: their count and records follow

// Controls of a parameter in a rollout.
enum ControlType2 {
    TYPE_SPINNER = 0,
    TYPE_RADIO = 1,
    TYPE_SINGLECHEKBOX = 2,
    TYPE_CHECKBUTTON = 3,
    TYPE_COLORSWATCH = 4,
    TYPE_INT_COMBOBOX = 5,
    TYPE_MAPBUTTON = 6,
    TYPE_EDITBOX = 7,
};

// Edit field kinds of a spinner.
enum EditSpinnerType {
    EDITTYPE_INT = 0,
    EDITTYPE_FLOAT = 1,
    EDITTYPE_UNIVERSE = 2,
    EDITTYPE_POS_INT = 3,
    EDITTYPE_POS_FLOAT = 4,
};

// The spinner's automatic scale.
constexpr float SPIN_AUTOSCALE = -1.0f;

// Tags of a description's argument list.
enum ParamTag {
    p_end,
    p_default,     // the default value, in the parameter's stored type
    p_range,       // low and high, in shown units
    p_ui,          // [map id,] control type, then the control's arguments
    p_uix,         // a further map id on which the same control shows
    p_vals,        // the values stored by a combo box's items
    p_accessor,    // a PBAccessor*
    p_tooltip,     // a string id
    p_ms_default,  // the default for scripted creation
    p_enabled,     // initial enabled state of the control
    p_refno,       // the reference number of a reference-holding parameter
    p_subtexno,    // the sub-texture number of a texture parameter
};
