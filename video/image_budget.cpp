/*
 * Gets the images' byte limit from an environment setting in mebibytes.
 */
#include "video/image_budget.h"

#include "sound/sound_budget.h"

std::uint64_t ChartImageBudgetBytes() {
  return BudgetBytesFromEnvironment("VELMORA_IMAGE_BUDGET_MB", kDefaultImageBudgetMiB);
}
