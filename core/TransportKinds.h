#pragma once
// Enumerations shared by the transport and the calculation settings. This header
// stands alone so that the settings need not depend on the transport library.

// Direction of a particle's path through the sample: incident beam or the
// scattered, recoiled or reaction particle on its way out.
enum TIonMovement : int { IonMove_In = 0, IonMove_Out = 1 };

// Role of a layer stack: sample, absorber foil, window, target of the outgoing path.
enum TTargetType : int { ttTarget = 0, ttFoil = 1, ttWindow = 2, ttTargetOut = 3 };
