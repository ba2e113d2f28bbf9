// Reads each VMD file named on the command line with mmd-parser and prints, one line each: the
// header's magic and model name, the counts of bone, morph and camera keys, then every morph key
// as "morph=NAME FRAME WEIGHT", then an empty line. Run with NODE_PATH set to the install of
// scripts/install-pmx-oracles.
'use strict';
const fs = require('fs');
const { Parser } = require('mmd-parser');

const parser = new Parser();
for (const path of process.argv.slice(2)) {
  const bytes = fs.readFileSync(path);
  const vmd = parser.parseVmd(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length), false);
  const m = vmd.metadata;
  process.stdout.write('magic=' + m.magic + '\n');
  process.stdout.write('name=' + m.name + '\n');
  process.stdout.write('motions=' + m.motionCount + '\n');
  process.stdout.write('morphs=' + m.morphCount + '\n');
  process.stdout.write('cameras=' + m.cameraCount + '\n');
  for (const key of vmd.morphs) {
    process.stdout.write('morph=' + key.morphName + ' ' + key.frameNum + ' ' + key.weight + '\n');
  }
  process.stdout.write('\n');
}
