// Reads each VMD file named on the command line with babylon-mmd's VMD parser (the reader of the
// second web runtime of the host's files) and prints what read_vmd.cjs prints: the counts of
// bone, morph and camera keys, then every morph key as "morph=NAME FRAME WEIGHT", then an empty
// line; "error=" when the parser refuses the file. The parser's modules name each other without
// the ".js" that Node.js asks for, so a resolve hook adds it. Run with NODE_PATH set to the
// install of scripts/install-pmx-oracles.
import fs from 'node:fs';
import path from 'node:path';
import { register } from 'node:module';
import { pathToFileURL } from 'node:url';

register('data:text/javascript,' + encodeURIComponent(`
export async function resolve(specifier, context, next) {
  try {
    return await next(specifier, context);
  } catch (error) {
    if (specifier.startsWith('.') && !specifier.endsWith('.js')) {
      return next(specifier + '.js', context);
    }
    throw error;
  }
}`));

const modules = process.env.NODE_PATH;
const { VmdData, VmdObject } = await import(pathToFileURL(
  path.join(modules, 'babylon-mmd/esm/Loader/Parser/vmdObject.js')).href);

for (const file of process.argv.slice(2)) {
  const bytes = fs.readFileSync(file);
  const data = VmdData.CheckedCreate(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length));
  if (data === null) {
    process.stdout.write('error=refused\n\n');
    continue;
  }
  const motion = VmdObject.Parse(data);
  process.stdout.write('motions=' + data.boneKeyFrameCount + '\n');
  process.stdout.write('morphs=' + data.morphKeyFrameCount + '\n');
  process.stdout.write('cameras=' + data.cameraKeyFrameCount + '\n');
  const keys = motion.morphKeyFrames;
  for (let i = 0; i < keys.length; ++i) {
    const key = keys.get(i);
    process.stdout.write('morph=' + key.morphName + ' ' + key.frameNumber + ' ' + key.weight + '\n');
  }
  process.stdout.write('\n');
}
