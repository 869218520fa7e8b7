// The names people see for constraint and link types.

import type { ConstraintType, DependencyType } from './model';

export const CONSTRAINT_LABELS: Record<ConstraintType, string> = {
  asap: 'As Soon As Possible',
  alap: 'As Late As Possible',
  snet: 'Start No Earlier Than',
  snlt: 'Start No Later Than',
  fnet: 'Finish No Earlier Than',
  fnlt: 'Finish No Later Than',
  mso: 'Must Start On',
  mfo: 'Must Finish On'
};

export const CONSTRAINT_TYPES = Object.keys(CONSTRAINT_LABELS) as ConstraintType[];

/** Only the dated constraints take a constraint date. */
export const constraintTakesDate = (type: ConstraintType): boolean => type !== 'asap' && type !== 'alap';

export const DEPENDENCY_TYPE_LABELS: Record<DependencyType, string> = {
  fs: 'Finish-to-Start (FS)',
  ss: 'Start-to-Start (SS)',
  ff: 'Finish-to-Finish (FF)',
  sf: 'Start-to-Finish (SF)'
};

export const DEPENDENCY_TYPES = Object.keys(DEPENDENCY_TYPE_LABELS) as DependencyType[];
