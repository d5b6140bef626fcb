#pragma once

// The service's transport: its own folder may include it.
