! The Quorlin 2.1 prototypes of the CALENDAR XPK binary
  MAP
    MODULE(CALENDAR)
      SETDATE(SHORT,SHORT,SHORT)
      FUNC(WEEKDAY),WORD
      FUNC(DAYNAME),STRING
      FUNC(JULIAN),LONG
      FUNC(MOONAGE),REAL
      RESETCAL
    .
  .
