#pragma once
// The whole disk model: records, roles, texts, rules and map segments.
#include "model/disk.h"
#include "model/disk_map.h"
#include "model/disk_rules.h"
#include "model/disk_text.h"
#include "model/identity.h"
#include "model/partition_role.h"
