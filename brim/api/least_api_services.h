// Developer-interface and macro-host services that the drawing records and the
// selection lists call, in their least forms until the interface is built.
#pragma once
#include <cstdint>



extern "C" void KroClearMenuEvent();
void macro_rec_set_window(HWND window);

// Boxes and macros.
extern "C" int32_t KroRunMacro(const char* path);
extern "C" int32_t KroObjFlash(int32_t on, void* list, int32_t period, int32_t colour);
extern "C" int32_t KroModifyMeasure();
extern "C" int32_t KroModifyTextOfAssocObjects();

// A node of the exit callbacks that macros and libraries register (KroExitCallback).
struct exit_callback_node {
    exit_callback_node* next;
    void (*callback)();
    char path[260];  // the library that registered it
};
extern "C" int32_t KroLaunchDialogBox(int32_t number);
