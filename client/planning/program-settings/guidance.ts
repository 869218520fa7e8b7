// The calendar patterns the organisation guidance page recommends, and the defaults a new
// program starts with.

export interface CalendarGuide {
  name: string;
  text: string;
}

export const CALENDAR_GUIDES: readonly CalendarGuide[] = [
  { name: 'Standard 5-Day', text: 'Mon–Fri, 8 hours/day (07:00–15:00). Standard office/site calendar for most trades.' },
  { name: '6-Day Week', text: 'Mon–Sat, 8 hours/day. Common for construction sites with Saturday work.' },
  { name: '7-Day Week', text: 'All days, 8 hours/day. For critical path activities or continuous operations.' },
  { name: 'Night Shift', text: 'Mon–Fri, 10 hours/day (18:00–04:00). For noise-restricted areas or hot climate regions.' }
];
