// Areas and volumes as texts, and the area sums the query commands share.
#pragma once
#include <cstdint>
#include <vector>

// An area (power 2) or a volume (power 3) in drawing units, shown in the drawing's unit
// form: the number, the area or volume label and, with unit names on, the unit's name.
// At most 80 characters.
void query_format_value(double value, int16_t power, char* text);

// The units line the boxes end with: "Paper Units" or "Design Units", then the drawing
// scale.
void query_units_lines(char* units, char* scale);

// While it lives, lengths in paper space are shown with the decimals and fraction
// denominator raised by the drawing scale; put back when it ends.
struct query_paper_lengths {
    query_paper_lengths();
    ~query_paper_lengths();
    query_paper_lengths(const query_paper_lengths&) = delete;
    query_paper_lengths& operator=(const query_paper_lengths&) = delete;
    bool raised = false;
    int32_t precision = 0, denominator = 0;
};

// One vertex of an outline. `bulge` is the sweep in degrees of the arc that runs from
// this vertex to the next (counter-clockwise positive, 0 for a straight piece); `move`
// starts a new loop at this vertex.
struct outline_vertex {
    double x = 0, y = 0;
    double bulge = 0;
    bool move = false;
};

// The area enclosed by an outline of one or more loops, each closed back to its own first
// vertex. Loops lying inside an odd number of other loops are holes, whichever way they
// run; arcs add or take away their circular segment. Loops of fewer than three vertices
// enclose nothing unless an arc bulges them.
double outline_area(const std::vector<outline_vertex>& outline);
