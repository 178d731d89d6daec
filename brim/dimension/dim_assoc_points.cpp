// Associative dimensions from picked points: the references of each point (a line-set
// vertex, or a node made for it) and the chain that grows by one reference a point.
#include "dimension/dim_commands.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "api/api_create.h"
#include "api/api_geometry.h"
#include "api/api_line_segment.h"
#include "api/api_select.h"
#include "api/api_edit.h"
#include "api/api_settings.h"
#include "core/dim_setup_record.h"
#include "core/drawing_records.h"
#include "core/settings_record.h"
#include "dimension/assoc_edits.h"
#include "dimension/dim_assoc.h"
#include "dimension/dim_command_input.h"
#include "display/draw_interface.h"
#include "input/prompted.h"
#include "input/select2d.h"
#include "kra.h"
#include "kro_constants.h"
#include "lumerk.h"
#include "store/object_header.h"
#include "store/osl_interface.h"
#include "store/store.h"
#include "store/vertex_layout.h"

namespace {

constexpr int16_t kOk = static_cast<int16_t>(KRO_OK);
constexpr int16_t kError = static_cast<int16_t>(KRO_ERROR);
constexpr int16_t kAbort = static_cast<int16_t>(KRO_ABORT);
constexpr int kMsgFirstPoint = 5154, kMsgSecondPoint = 5155, kMsgLinePoint = 5156, kMsgOrigin = 5164;
constexpr int kMsgNextPoint = 5180, kMsgDimensioningError = 5161, kMsgZeroLength = 5179;
constexpr int16_t kPick = 1;
constexpr double kSameDirection = 0.001;  // degrees

struct private_list {
    osl* list = KroCreateLocalOsl(-3, nullptr, 0);
    private_list() = default;
    private_list(const private_list&) = delete;
    private_list& operator=(const private_list&) = delete;
    ~private_list() {
        if (list != nullptr) KroFreeLocalOsl(list);
    }
};

// One point request: KRO_OK with the button (1 a pick), or KRO_ERROR.
int16_t ask(int message, KRO_DD_POINT* p, int16_t* button) {
    const std::string prompt = get_string(message);
    int16_t menu = 0;
    *button = 0;
    return KroGetPoint(prompt.c_str(), p, button, &menu);
}

// The line sets at a point, by their vertex there (mode KRO_VERTEX_SELECTION) or by
// themselves. Each search starts afresh: a search at the same spot as the last one must
// not pass over what that one found, as a user's repeated pick would.
int16_t line_sets_at(osl* list, KRO_DD_POINT p, int16_t mode) {
    sel_picks_reset();
    return KroSelectbyPoint(list, nullptr, mode, static_cast<int16_t>(KRO_TRUE), static_cast<int16_t>(KRO_TRUE), &p,
                            static_cast<int16_t>(KRO_SEL2D_LINESET));
}

void add_reference(osl* list, int32_t id, int16_t vertex) {
    KRO_OSL_OBJECT item{id, vertex, 0};
    KroOslAdd(list, &item, 0);
}

bool vertex_of(int32_t id, int v, KRO_DD_POINT* p) {
    object_header* h = nullptr;
    int32_t x = 0, y = 0;
    int16_t pen = 0;
    if (obj_get(id, &h) != 0 || lineset_get_vertex(h, v, &x, &y, &pen) != 0) return false;
    *p = KRO_DD_POINT{x, y};
    return true;
}

int vertex_count(int32_t id) {
    object_header* h = nullptr;
    vertex_layout layout{};
    if (obj_get(id, &h) != 0 || h->type != KIND_LINESET || !lineset_layout_of(h, &layout)) return 0;
    return layout.count + 1;
}

double folded(double a) {
    while (a > 90.0) a -= 180.0;
    while (a <= -90.0) a += 180.0;
    return a;
}

double distance(KRO_DD_POINT a, KRO_DD_POINT b) { return std::hypot(double(a.x) - b.x, double(a.y) - b.y); }

// The reference of a point on a line set with no vertex selected: the vertex of the line
// set that lies on the point's extension line nearest the dimension line. 1 with the
// reference, 0 when none fits (a node is made), -1 when a vertex could not be read (the
// point is left without a reference).
int extension_vertex(int32_t id, KRO_DD_POINT* p, KRO_DD_POINT d, int16_t* vertex) {
    int16_t a = 0, b = 0;
    if (KroSelectLinesegment(id, p, &a, &b) != kOk) return 0;
    KRO_DD_POINT pa{}, pb{}, foot{};
    if (!vertex_of(id, a, &pa) || !vertex_of(id, b, &pb)) return 0;
    if (KroNormal(&pa, &pb, p, &foot) != kOk) return 0;
    *p = foot;
    const double angle = dim_setup_current()->rotation_angle;
    const int32_t unit = KroGetPntsPerUnit() > 0 ? KroGetPntsPerUnit() : 1;
    KRO_DD_POINT e2{p->x, p->y + unit};
    KroRotatePoint(&e2, p, angle);
    KRO_DD_POINT d2{d.x + unit, d.y};
    KroRotatePoint(&d2, &d, angle);
    KRO_DD_POINT x{};
    int16_t within = 0;
    if (KroIntersection(p, &e2, &d, &d2, &x, &within) != kOk) return 0;
    double towards = 0;
    KroPang(p, &x, &towards);
    towards = folded(towards);
    const int n = vertex_count(id);
    int best = 0;
    double best_distance = distance(*p, x);
    for (int v = 1; v <= n; ++v) {
        KRO_DD_POINT pv{};
        if (!vertex_of(id, v, &pv)) return -1;
        if (dim_same(pv, *p)) continue;
        double dir = 0;
        KroPang(p, &pv, &dir);
        if (std::fabs(folded(dir) - towards) > kSameDirection) continue;
        const double dv = distance(pv, x);
        if (dv < best_distance) {
            best_distance = dv;
            best = v;
        }
    }
    if (best == 0) return 0;
    *vertex = static_cast<int16_t>(best);
    return 1;
}

// The nodes among the references (vertex 0), made for points that lay on no line set.
void remove_new_nodes(osl* references) {
    std::vector<int32_t> nodes;
    KroOslScanInit(references);
    int32_t id = 0;
    int16_t vertex = 0;
    while (KroOslScan(references, &id, &vertex) == kOk) {
        object_header* h = nullptr;
        if (vertex == 0 && obj_get(id, &h) == 0 && h->type == KIND_NODE) nodes.push_back(id);
    }
    for (const int32_t node : nodes) KroEditDelete(node);
}

// Whether two points fall on one point along the direction (degrees).
bool same_along(KRO_DD_POINT a, KRO_DD_POINT b, double direction) {
    return dim_same(dim_foot_at_angle(a, direction, b), a);
}

}  // namespace

int16_t dim_snap_to_vertex(KRO_DD_POINT* p) {
    private_list at;
    if (at.list == nullptr) return kError;
    if (line_sets_at(at.list, *p, static_cast<int16_t>(KRO_VERTEX_SELECTION)) != kOk) return kError;
    KroOslScanInit(at.list);
    int32_t id = 0;
    int16_t selected = 0;
    if (KroOslScan(at.list, &id, &selected) != kOk || selected <= 0) return kError;
    KroVslScanInit(at.list);
    const int16_t v = KroVslScan(at.list);
    KRO_DD_POINT found{};
    if (v <= 0 || !vertex_of(id, v, &found)) return kError;
    *p = found;
    return kOk;
}

int16_t dim_assoc_node(osl* references, KRO_DD_POINT p, int32_t* id) {
    const dim_setup_record* s = dim_setup_current();
    KRO_NODE_DEFN defn{};
    defn.position = p;
    defn.layer = s->dimens_layer;
    defn.color = s->dimens_color;
    const int32_t made = KroObjCreate(static_cast<int16_t>(KRO_2D_NODE), &defn, static_cast<int16_t>(KRO_TRUE));
    if (made <= 0) return kError;
    *id = made;
    add_reference(references, made, 0);
    return kOk;
}

int16_t dim_assoc_reference(KRO_DD_POINT* p, KRO_DD_POINT d, osl* references, int32_t* id, int16_t* vertex) {
    private_list found;
    if (found.list == nullptr) return kError;
    bool node = cur_settings != nullptr && cur_settings->force_assoc_nodes != 0;
    if (!node) {
        if (line_sets_at(found.list, *p, static_cast<int16_t>(KRO_VERTEX_SELECTION)) != kOk)
            line_sets_at(found.list, *p, static_cast<int16_t>(KRO_OBJECT_SELECTION));
        node = KroOslCount(found.list) <= 0;
    }
    if (!node) {
        KroOslScanInit(found.list);
        int32_t at = 0;
        int16_t selected = 0;
        while (!node && KroOslScan(found.list, &at, &selected) == kOk) {
            object_header* h = nullptr;
            if (obj_get(at, &h) != 0 || h->type != KIND_LINESET) continue;
            if (selected > 0) {
                KroVslScanInit(found.list);
                for (int16_t v = KroVslScan(found.list); v > 0; v = KroVslScan(found.list)) {
                    KRO_DD_POINT pv{};
                    if (!vertex_of(at, v, &pv)) continue;
                    add_reference(references, at, v);
                    *p = pv;
                    *id = at;
                    *vertex = v;
                }
                continue;
            }
            int16_t v = 0;
            const int got = extension_vertex(at, p, d, &v);
            if (got < 0) return kOk;
            if (got == 0) {
                node = true;
                break;
            }
            add_reference(references, at, v);
            *id = at;
            *vertex = v;
        }
    }
    if (node) {
        *vertex = 0;
        dim_assoc_node(references, *p, id);
    }
    return kOk;
}

int32_t dim_assoc_points_cmd(int16_t type, int16_t single) {
    dim_setup_record* s = dim_setup_current();
    const double kept_angle = s->rotation_angle;
    private_list references, result;
    if (references.list == nullptr || result.list == nullptr) return kError;
    int16_t outcome = kError;
    KRO_DD_POINT first{}, second{}, line{}, origin{};
    int16_t button = 0;
    int step = 2;
    while (step != 13) {
        switch (step) {
            case 2:
                if (ask(kMsgFirstPoint, &first, &button) != kOk) {
                    step = 13;
                } else if (button != kPick) {
                    outcome = kAbort;
                    step = 13;
                } else {
                    step = 3;
                }
                break;
            case 3:
                if (ask(kMsgSecondPoint, &second, &button) != kOk) step = 13;
                else step = button == kPick ? 4 : 2;
                break;
            case 4:
                if (ask(kMsgLinePoint, &line, &button) != kOk) step = 13;
                else step = button == kPick ? 5 : 3;
                break;
            case 5: {
                KroOslClear(references.list);
                KroOslClear(result.list);
                dim_snap_to_vertex(&first);
                dim_snap_to_vertex(&second);
                switch (s->orientation) {
                    case 5: s->rotation_angle = 0; break;
                    case 6: s->rotation_angle = 90; break;
                    case 7: {
                        double a = 0;
                        KroPang(&first, &second, &a);
                        while (a > 90.0) a -= 180.0;
                        s->rotation_angle = a;
                        break;
                    }
                    default: break;
                }
                int32_t last_id = 0;
                int16_t last_vertex = 0;
                KRO_DD_POINT p = first;
                dim_assoc_reference(&p, line, references.list, &last_id, &last_vertex);
                p = second;
                dim_assoc_reference(&p, line, references.list, &last_id, &last_vertex);
                int16_t made = kError;
                // A single dimension measures the two points picked, however near: the
                // setup's tolerance merges the selected points of a chain and would make
                // one point of two picks closer than it. The dimension keeps the setup it
                // was made with, so it never merges them later either.
                const int32_t kept_tolerance = s->tolerance;
                if (single != 0) s->tolerance = 0;
                if (type == 9) {
                    if (ask(kMsgOrigin, &origin, &button) != kOk) {
                        step = 13;
                        break;
                    }
                    if (button != kPick) {
                        step = 4;
                        break;
                    }
                    KRO_AUTO_ORDINATE_DIMENSION ord{};
                    ord.dim_pts = origin;
                    ord.dim_pts_a = line;
                    made = KroObjDimension(references.list, type, &ord, result.list);
                } else {
                    KRO_LINEAR_DIMENSION dim{};
                    dim.dim_pts = line;
                    made = KroObjDimension(references.list, type, &dim, result.list);
                }
                s->tolerance = kept_tolerance;
                if (made != kOk) {
                    // Nothing was made: the nodes made for its points go again, and the
                    // person is told.
                    remove_new_nodes(references.list);
                    dim_error(same_along(first, second, s->rotation_angle) ? kMsgZeroLength : kMsgDimensioningError);
                }
                if (single != 0) {
                    outcome = made;
                    step = 13;
                    break;
                }
                // A chain goes on only over the one associative object it made.
                KRO_OSL_OBJECT item{};
                object_header* h = nullptr;
                if (made != kOk || KroOslCount(result.list) != 1 || KroOslItem(result.list, 0, &item) != kOk ||
                    obj_get(item.sid, &h) != 0 || h->type != KIND_ASSOC) {
                    step = 13;
                    break;
                }
                const int32_t chain = item.sid;
                bool nothing_added = true, last_deleted = false;
                step = 0;
                while (step == 0) {
                    KroOslClear(references.list);
                    KRO_DD_POINT next{};
                    if (ask(kMsgNextPoint, &next, &button) != kOk) {
                        step = 13;
                        break;
                    }
                    if (obj_get(chain, &h) != 0) {
                        step = 13;
                        break;
                    }
                    if (button == kPick) {
                        dim_assoc_reference(&next, line, references.list, &last_id, &last_vertex);
                        if (KraChangeOslElements(obj_data(h), references.list, 0) != 2) {
                            outcome = kError;
                            step = 13;
                            break;
                        }
                        KroUpdateModifiedAssocObjects();
                        nothing_added = last_deleted = false;
                        continue;
                    }
                    const int16_t answer = dim_status_dialog_run(1066, last_deleted ? 1 : 0);
                    if (answer == 0) {
                        step = 13;
                    } else if (answer == 1 || answer == 3) {
                        step = 2;
                    } else if (answer == 2) {
                        if (nothing_added) {
                            KroEditDelete(chain);
                            step = 2;
                        } else if (!last_deleted) {
                            if (last_vertex != 0) {
                                add_reference(references.list, last_id, last_vertex);
                                KraChangeOslElements(obj_data(h), references.list, 1);
                            } else {
                                KroEditDelete(last_id);
                            }
                            KroUpdateModifiedAssocObjects();
                            last_deleted = true;
                        }
                    }
                }
                break;
            }
            default: step = 13; break;
        }
    }
    s->rotation_angle = kept_angle;
    return outcome;
}
