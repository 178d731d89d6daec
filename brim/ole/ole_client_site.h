// The container's two process-wide objects every embedded object talks to: the client
// site (which saves the object when its server asks) and the advise sink (which hears
// that an object's view changed or its server closed), and the object they act on.
#pragma once
#include <cstdint>
#include <string>

#include "win/ole.h"

IOleClientSite* ole_client_site();
IAdviseSink* ole_advise_sink();
// The object created, loaded, converted or activated last: the client site's save acts
// on it. Forgotten when that object is released.
void ole_client_site_set_current(IUnknown* object);
void ole_client_site_forget(IUnknown* object);
// Saves the current object into its entry's bytes: 1 saved, 0 not.
int16_t ole_save_current_object();
// Set while a new object is edited in its server; the site and the sink clear it.
extern int16_t ole_insert_wait;
// A failure text of the runtime's message boxes: the format with the status in hex.
std::string ole_error_text(const char* format, HRESULT status);
