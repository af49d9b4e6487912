/*
 * Builds the texture map's single parameter block description from the host's tagged argument
 * list. The header gives the block id, the script name, the class descriptor, the construction
 * flags and one rollout. Each parameter then follows as id, script name, type, flags and string
 * id, with optional p_default, p_range, p_ui and p_vals sections; each parameter is closed by
 * p_end, and a final p_end ends the list. The three tables (submaps, submap_on and probability)
 * are variable-size, have no rollout controls and are resized by calls such as SetCount. The ids
 * come from the param namespace of the header.
 */
#include "tombola/tombola_params.h"

#include "tombola/library.h"
#include "tombola/resources/resource.h"

namespace tombola {
namespace {
// The default of sub_color, passed to the description by address.
const Color kSubColorDefault(0.5f, 0.5f, 0.5f);
}  // namespace

// The ids, internal names, types and declaration order below are the format of saved scenes
// and the names that scripts use: they never change. filtering is declared before blur.
// Defaults and ranges are doubles; 0.2 and 0.01 are the single-precision values widened.
// Ranges are in shown units (rotate in degrees; it is held in radians).
// clang-format off
ParamBlockDesc2 MakeTombolaMapParamBlockDesc() {
    // In each spinner's p_ui the trailing double is the spinner scale, widened like the defaults;
    // seed uses SPIN_AUTOSCALE instead. The radio buttons of rnd_by and filtering are listed in
    // the order of the RandomizeBy and FilteringMode values. use_color states its values
    // explicitly with p_vals: the textures button gives 0 and the colour button gives 1. rotate
    // has no p_default, so it starts at 0. submap_on and probability give each new table entry 1,
    // which an entry added to submaps receives once Update lengthens the tables.
    return ParamBlockDesc2(
        TOMBOLA_PARAMS, L"params", 0, GetTombolaMapDesc(), P_AUTO_CONSTRUCT | P_AUTO_UI,
        // reference number
        0,
        // rollout: dialog template, title, test flags, rollout flags, procedure (set by the map)
        IDD_ROLLOUT, IDS_PARAMETERS, 0, 0, nullptr,

        param::submaps, L"submaps", TYPE_TEXMAP_TAB, 0, P_VARIABLE_SIZE, IDS_KEY_MAPS,
            p_end,
        param::all_gamma, L"all_gamma", TYPE_FLOAT, P_ANIMATABLE, IDS_ALL_GAMMA,
            p_default, 1.0, p_range, 0.0, 100.0,
            p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, IDC_ALL_GAMMA_EDIT, IDC_ALL_GAMMA_SPIN,
                static_cast<double>(0.01f),
            p_end,
        param::all_hue, L"all_hue", TYPE_FLOAT, P_ANIMATABLE, IDS_ALL_HUE,
            p_default, 0.0, p_range, -360.0, 360.0,
            p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, IDC_ALL_HUE_EDIT, IDC_ALL_HUE_SPIN, 1.0,
            p_end,
        param::all_sat, L"all_sat", TYPE_FLOAT, P_ANIMATABLE, IDS_ALL_SAT,
            p_default, 100.0, p_range, 0.0, 10000.0,
            p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, IDC_ALL_SAT_EDIT, IDC_ALL_SAT_SPIN, 1.0,
            p_end,
        param::rnd_gamma, L"rnd_gamma", TYPE_FLOAT, P_ANIMATABLE, IDS_RND_GAMMA,
            p_default, static_cast<double>(0.2f), p_range, 0.0, 100.0,
            p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, IDC_RND_GAMMA_EDIT, IDC_RND_GAMMA_SPIN,
                static_cast<double>(0.01f),
            p_end,
        param::rnd_hue, L"rnd_hue", TYPE_FLOAT, P_ANIMATABLE, IDS_RND_HUE,
            p_default, 15.0, p_range, 0.0, 360.0,
            p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, IDC_RND_HUE_EDIT, IDC_RND_HUE_SPIN, 1.0,
            p_end,
        param::rnd_sat, L"rnd_sat", TYPE_FLOAT, P_ANIMATABLE, IDS_RND_SAT,
            p_default, 10.0, p_range, 0.0, 10000.0,
            p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, IDC_RND_SAT_EDIT, IDC_RND_SAT_SPIN, 1.0,
            p_end,
        param::occ_gamma, L"occ_gamma", TYPE_FLOAT, P_ANIMATABLE, IDS_OCC_GAMMA,
            p_default, 50.0, p_range, 0.0, 100.0,
            p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, IDC_OCC_GAMMA_EDIT, IDC_OCC_GAMMA_SPIN, 1.0,
            p_end,
        param::occ_hue, L"occ_hue", TYPE_FLOAT, P_ANIMATABLE, IDS_OCC_HUE,
            p_default, 50.0, p_range, 0.0, 100.0,
            p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, IDC_OCC_HUE_EDIT, IDC_OCC_HUE_SPIN, 1.0,
            p_end,
        param::occ_sat, L"occ_sat", TYPE_FLOAT, P_ANIMATABLE, IDS_OCC_SAT,
            p_default, 50.0, p_range, 0.0, 100.0,
            p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, IDC_OCC_SAT_EDIT, IDC_OCC_SAT_SPIN, 1.0,
            p_end,
        param::rnd_by, L"rnd_by", TYPE_INT, 0, IDS_RND_BY,
            p_default, 0, p_range, 0, 2,
            p_ui, TYPE_RADIO, 3, IDC_RND_BY_MATERIAL_ID, IDC_RND_BY_OBJECT, IDC_RND_BY_TILE,
            p_end,
        param::seed, L"seed", TYPE_INT, P_ANIMATABLE, IDS_SEED,
            p_default, 12345, p_range, 1, 99999,
            p_ui, TYPE_SPINNER, EDITTYPE_POS_INT, IDC_SEED_EDIT, IDC_SEED_SPIN,
                static_cast<double>(SPIN_AUTOSCALE),
            p_end,
        param::filtering, L"filtering", TYPE_INT, 0, IDS_FILTERING,
            p_default, 0, p_range, 0, 2,
            p_ui, TYPE_RADIO, 3, IDC_FILTERING_PYRAMIDAL, IDC_FILTERING_SUMMED_AREA,
                IDC_FILTERING_NONE,
            p_end,
        param::blur, L"blur", TYPE_FLOAT, P_ANIMATABLE, IDS_BLUR,
            p_default, 1.0, p_range, static_cast<double>(0.01f), 100.0,
            p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, IDC_BLUR_EDIT, IDC_BLUR_SPIN,
                static_cast<double>(0.01f),
            p_end,
        param::sub_color, L"sub_color", TYPE_RGBA, P_ANIMATABLE, IDS_SUB_COLOR,
            p_default, &kSubColorDefault,
            p_ui, TYPE_COLORSWATCH, IDC_SUB_COLOR,
            p_end,
        param::use_color, L"use_color", TYPE_BOOL, P_ANIMATABLE, IDS_USE_COLOR,
            p_default, 0,
            p_ui, TYPE_RADIO, 2, IDC_USE_TEXTURES, IDC_USE_COLOR,
            p_vals, 0, 1,
            p_end,
        param::submap_on, L"submap_on", TYPE_BOOL_TAB, 0, P_VARIABLE_SIZE, 0,
            p_default, 1,
            p_end,
        param::probability, L"probability", TYPE_INT_TAB, 0, P_VARIABLE_SIZE, 0,
            p_default, 1,
            p_end,
        param::rotate, L"rotate", TYPE_ANGLE, P_ANIMATABLE, IDS_ROTATE,
            p_range, 0.0, 360.0,
            p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, IDC_ROTATE_EDIT, IDC_ROTATE_SPIN,
                static_cast<double>(0.01f),
            p_end,
        p_end);
}
// clang-format on

}  // namespace tombola
