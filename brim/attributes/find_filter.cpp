// The Find dialog's property filter button opens the property filter.
#include "attributes/propfilter_dialog.h"
#include "query/find.h"

namespace {
const notice_fill<> filter_fill{find_property_filter, os_properties_run};
}  // namespace
