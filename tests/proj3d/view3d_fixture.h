// A drawing with a current view whose 3D orientation and projection a test sets.
#pragma once
#include <gtest/gtest.h>

#include <cmath>

#include "../store/drawing_fixture.h"
#include "display/view3d_orient.h"
#include "geometry/geo2d.h"
#include "geometry/geo3d.h"

class View3dTest : public DrawingTest {
protected:
    // Orients the current view from the station to the focal point and gives it the
    // projection kind; a perspective view gets the cone and follows the eye distance.
    void set_view(const int32_t eye[3], const int32_t focal[3], const double up[3], int16_t kind, int16_t cone = 90) {
        krv* v = cur_krv;
        for (int i = 0; i < 3; ++i) {
            v->eye[i] = eye[i];
            v->focal[i] = focal[i];
            v->up[i] = up[i];
        }
        v->cone = cone;
        v->plane_adjust = 1;
        ASSERT_EQ(view_look_at(eye, focal, up, 0), 0);
        v->projection = -1;  // so that every kind makes its matrix afresh
        view_set_projection_kind(kind, 1);
    }

    static double at(const double m[4][4], int row, int col) { return m[row][col]; }
};
