// A database error that no forecast can see: STOCK's trigger refuses the code X999 when a row is
// updated to it, so a rename to X999 fails in its CHG_USER pass and rolls back. Appended to a shop
// whose STOCK has a CHG_USER column.
#pragma once

#include <QString>

namespace vondal::testing {

inline const QString kStockRefusesX999 = QStringLiteral(R"(
COMMIT;
CREATE EXCEPTION STOCK_REFUSED 'STOCK refuses this code';
SET TERM ^;
CREATE TRIGGER STOCK_REFUSES FOR STOCK BEFORE UPDATE AS
BEGIN
  IF (NEW.CHG_USER = 'X999') THEN EXCEPTION STOCK_REFUSED;
END^
SET TERM ;^
COMMIT;
)");

} // namespace vondal::testing
