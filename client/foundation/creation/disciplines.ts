// The fixed table of disciplines an organisation can name as its line of work, in the groups the
// picker shows them under. Stored values are the keys; people read the labels.

export interface DisciplineGroup {
  name: string;
  disciplines: readonly { key: string; label: string }[];
}

/** "structural_engineer" → "Structural Engineer". */
function titleCase(key: string): string {
  return key
    .split('_')
    .map((word) => (word ? word[0].toUpperCase() + word.slice(1) : word))
    .join(' ');
}

// Keys whose label is not just their words in title case.
const SPECIAL_LABELS: Readonly<Record<string, string>> = {
  bca_consultant: 'BCA Consultant',
  hvac_technician: 'HVAC Technician',
  lift_contractor: 'Lift/Elevator Contractor'
};

const group = (name: string, keys: readonly string[]): DisciplineGroup => ({
  name,
  disciplines: keys.map((key) => ({ key, label: SPECIAL_LABELS[key] ?? titleCase(key) }))
});

export const DISCIPLINE_GROUPS: readonly DisciplineGroup[] = [
  group('Architecture & Design', ['architect', 'interior_designer', 'landscape_architect', 'urban_planner']),
  group('Engineering', [
    'structural_engineer',
    'civil_engineer',
    'geotechnical_engineer',
    'mechanical_engineer',
    'electrical_engineer',
    'hydraulic_engineer',
    'fire_engineer',
    'facade_engineer',
    'acoustic_engineer',
    'traffic_engineer',
    'environmental_engineer'
  ]),
  group('Construction & Management', ['construction_manager', 'project_manager', 'principal_contractor', 'head_contractor', 'subcontractor']),
  group('Cost & Commercial', ['quantity_surveyor', 'cost_consultant', 'estimator']),
  group('Specialist Consultants', [
    'building_surveyor',
    'land_surveyor',
    'heritage_consultant',
    'sustainability_consultant',
    'bca_consultant',
    'access_consultant'
  ]),
  group('Client & Development', ['developer', 'owner', 'client_representative']),
  group('Trades', [
    'plumber',
    'electrician',
    'carpenter',
    'concretor',
    'roofer',
    'tiler',
    'painter',
    'plasterer',
    'glazier',
    'bricklayer',
    'steel_fixer',
    'formworker',
    'scaffolder',
    'crane_operator',
    'demolition_contractor',
    'excavation_contractor',
    'flooring_contractor',
    'waterproofer',
    'renderer',
    'cabinet_maker',
    'joiner',
    'locksmith',
    'hvac_technician',
    'fire_protection_contractor',
    'security_systems_contractor',
    'lift_contractor',
    'pool_builder',
    'landscaper',
    'fencer',
    'paver'
  ]),
  group('Other', ['other'])
];

const LABELS: ReadonlyMap<string, string> = new Map(
  DISCIPLINE_GROUPS.flatMap((entry) => entry.disciplines.map(({ key, label }) => [key, label] as const))
);

/** True for a key of the table. */
export const isDiscipline = (value: string): boolean => LABELS.has(value);

/**
 * What a person reads for a stored discipline: the table's label, or the value itself when it is
 * not a key of the table (organisations made elsewhere may carry their own words).
 */
export function disciplineLabel(value: string | null | undefined): string {
  if (typeof value !== 'string') return '';
  return LABELS.get(value) ?? value;
}
