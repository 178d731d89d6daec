// The container's process-wide objects as start-up makes them, and the identifier only
// they answer. Apart from ole_startup.h, whose globals share names with the functions
// of ole_client_site.h and ole_links.h, so that their makers can include this.
#pragma once

#include "win/ole.h"
#include "win/oledlg.h"

extern const IID IID_KrContainerObject;

// Makers of the container objects, each a new object with a count of 0 (the container
// side defines them); null when one cannot be made.
IOleClientSite* ole_client_site_new();
IAdviseSink* ole_advise_sink_new();
IOleUILinkContainer* ole_link_container_new();
IDropTarget* ole_drop_target_new();
